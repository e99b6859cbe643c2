// program_session: a program driven over two pipes, the way another program
// drives it: send a command, read its answer, and only then send the next.
// On Windows the CR of each CRLF the program writes is taken out again.
#pragma once

#include <memory>
#include <string>
#include <vector>

class ProgramSession {
public:
    /// Starts command (the program and its arguments) with its standard
    /// input and output on pipes; standard error is the test's own.
    explicit ProgramSession(const std::vector<std::string>& command);
    /// Closes the input and waits for the program, if finish has not.
    ~ProgramSession();

    void send(const std::string& text);

    /// Reads until the output holds want; false when it ends, or 10 s pass,
    /// first. *got is everything read since the last call.
    bool read_until(const std::string& want, std::string* got);

    /// Closes the input, reads the rest of the output into *rest and waits:
    /// the exit status.
    int finish(std::string* rest);

    struct Process;

private:
    std::unique_ptr<Process> process_;
};
