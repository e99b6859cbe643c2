// console_session: runs a program at a console of its own, a pseudo console
// that the test types into and whose screen it reads, with standard input or
// standard output instead on a pipe of the test's if it likes. Windows only.
//
// Keys go in as a terminal sends them: UTF-8 text, CR for Enter, ESC ESC for
// one ESC character, and the console's own line editing and echo apply. The
// screen reads back as text: tabs become blanks, and each typed line shows
// before its answers.
#pragma once

#include <functional>
#include <memory>
#include <string>

class ConsoleSession {
public:
    /// Where the program's standard input and output go.
    enum class Stream { console, pipe };

    ConsoleSession();
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    /// Starts program with its streams where input and output say; standard
    /// error is the console. False, with why set, if it could not start.
    bool start(const std::string& program, Stream input, Stream output, std::string* why);

    /// Types keys at the console.
    void type(const std::string& keys);
    /// Presses a key for each character of keys that gives exactly that
    /// character, without the line editing meaning (Escape, Backspace) of
    /// the key a terminal would send for it; CR is Enter.
    void press(const std::wstring& keys);
    /// Writes bytes to the program's standard input pipe.
    void send(const std::string& bytes);

    /// The screen from its top down to the cursor's row, in UTF-8, one line
    /// per row with its trailing blanks taken off.
    std::string screen();
    /// Waits up to 10 s until done(the screen) holds; false if it never
    /// did, with *got the last screen seen.
    bool wait_for_screen(const std::function<bool(const std::string&)>& done, std::string* got);
    /// Waits up to 10 s until the bytes on the standard output pipe since the
    /// last call are want; false if they never were, with *got those bytes.
    bool wait_for_output(const std::string& want, std::string* got);

    /// Whether the program is still running.
    bool running();
    /// Waits up to 10 s for the program to end; its exit status, or -1 if
    /// it did not end.
    int wait_for_exit();
    /// Ends the input (Ctrl-Z and Enter at the console, or closes the pipe)
    /// and waits for the program to end, as wait_for_exit.
    int finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};
