// The program's standard streams in the web page (linked in with --pre-js,
// after standard_streams.js, which installs the devices made here).
// The page runs the program's own main(); when main asks for input that has
// not come yet, it sleeps (Asyncify) until the page sends more, so the page
// can send commands one at a time and read what each one wrote.
//
// Set on the module before it starts (all optional):
//   terminal         whether the streams count as terminals (true, as at a
//                    console)
//   on_output(fd, bytes)   each write to standard output (1) or error (2),
//                    bytes a copy
//   on_wait()        main has asked for input and none is waiting: what it
//                    was sent has been run
// Set at any time:
//   input_by_lines   true: each read returns at most one line, as a
//                    terminal's reads do, so that the page knows what each
//                    line wrote; false (the default): as much as main asks
//                    for
// Called by the page:
//   send_input(bytes)   queues input and wakes main if it sleeps
//   end_input()         the input ends once what is queued has been read
//   ran_lines_taken()   whether every line main has taken so far ran
//                       whole: it took no part of a line beyond them, and
//                       asked for more input (read or polled) after the
//                       last; once main has ended, whether it ended between
//                       two lines rather than in one
//   close_streams()     main never runs again, and nothing outside the
//                       module holds on to it, so that the module and its
//                       memory can go
//
// Standard input answers poll truthfully: readable when bytes are queued or
// the input has ended; and FIONREAD with the bytes queued. Every yield_bytes
// of input main sleeps for one turn of the event loop even when more is
// queued, so that a long script leaves the page responsive.

/* global POLLIN, install_standard_streams -- standard_streams.js's */
install_standard_streams(page_streams);

function page_streams() {
    var yield_bytes = 256 * 1024;
    var terminal = Module['terminal'] !== false;
    var on_output = Module['on_output'] || function () {};
    var on_wait = Module['on_wait'] || function () {};

    var queue = [];  // Uint8Arrays, the first one partly read from queue_start
    var queue_start = 0;
    var queued = 0;  // bytes in the queue, less those read
    var input_ended = false;
    var read_since_yield = 0;
    var wake = null;  // while main sleeps: the call that wakes it
    var taken_to_newline = true;  // the last byte taken was a newline
    var ran_taken = true;
    var closed = false;

    // Copies up to length queued bytes to the heap at offset; 0 at the end of
    // the input.
    function take(offset, length) {
        var n = 0;
        while (n < length && queue.length > 0) {
            var chunk = queue[0];
            var end = Math.min(chunk.length, queue_start + length - n);
            if (Module['input_by_lines']) {
                var newline = chunk.subarray(queue_start, end).indexOf(10);
                if (newline >= 0)
                    end = queue_start + newline + 1;
            }
            HEAPU8.set(chunk.subarray(queue_start, end), offset + n);
            n += end - queue_start;
            queue_start = end;
            if (queue_start === chunk.length) {
                queue.shift();
                queue_start = 0;
            }
            if (Module['input_by_lines'] && HEAPU8[offset + n - 1] === 10)
                break;
        }
        read_since_yield += n;
        queued -= n;
        if (n > 0) {
            taken_to_newline = HEAPU8[offset + n - 1] === 10;
            ran_taken = false;
        }
        return n;
    }

    // Main asks for more only once it has run what it took.
    function ask_for_input() {
        if (taken_to_newline)
            ran_taken = true;
    }

    function sleep_until(start) {
        return Asyncify.handleSleep(function (wake_up) {
            start(wake_up);
        });
    }

    // The C library reads with readv, and the runtime calls this once per
    // buffer of it: first a buffer of length 0, then stdio's own. Sleeping is
    // done in the first buffer with room, and the call that rewinds after
    // the sleep comes back to the same buffer.
    function read_input(stream, buffer, offset, length) {
        if (length === 0)
            return 0;
        if (Asyncify.state === Asyncify.State.Rewinding)
            return Asyncify.handleSleep(function () {});
        if (Asyncify.state === Asyncify.State.Unwinding)
            return 0;
        ask_for_input();
        if (queue.length > 0 && read_since_yield < yield_bytes)
            return take(offset, length);
        if (queue.length > 0) {
            read_since_yield = 0;
            return sleep_until(function (wake_up) {
                next_turn(function () {
                    wake_up(take(offset, length));
                });
            });
        }
        if (input_ended)
            return 0;
        return sleep_until(function (wake_up) {
            wake = function () {
                wake = null;
                wake_up(take(offset, length));
            };
            on_wait();
        });
    }

    // A task of its own, without the delay a nested setTimeout gets. Under
    // node the port keeps the process alive only while a turn is due. A
    // port that listens is held by the browser until it is closed, and with
    // it everything its listener reaches: the whole module.
    var channel = new MessageChannel();
    var turns = [];
    var port = channel.port1;
    port.onmessage = function () {
        var run = turns.shift();
        if (turns.length === 0 && port.unref)
            port.unref();
        run();
    };
    if (port.unref)
        port.unref();
    function next_turn(run) {
        turns.push(run);
        if (port.ref)
            port.ref();
        channel.port2.postMessage(0);
    }

    function wake_soon() {
        if (wake !== null) {
            var run = wake;
            // Not from inside a call into the program.
            Promise.resolve().then(function () {
                if (!closed)
                    run();
            });
        }
    }

    Module['send_input'] = function (bytes) {
        if (bytes.length > 0) {
            queue.push(bytes);
            queued += bytes.length;
        }
        wake_soon();
    };
    Module['end_input'] = function () {
        input_ended = true;
        wake_soon();
    };
    Module['ran_lines_taken'] = function () {
        return ran_taken;
    };
    Module['close_streams'] = function () {
        closed = true;
        queue = [];
        queued = 0;
        wake = null;
        turns = [];
        port.onmessage = null;
        port.close();
        channel.port2.close();
    };

    function writer(fd) {
        return function (stream, buffer, offset, length) {
            if (length > 0)
                on_output(fd, HEAPU8.slice(offset, offset + length));
            return length;
        };
    }

    keep_sleep_memory();
    return {
        name: 'page', major: 65,
        input: {
            read: read_input,
            poll: function () {
                ask_for_input();
                return queue.length > 0 || input_ended ? POLLIN : 0;
            },
            count: function () {
                return queued;
            },
        },
        output: {write: writer(1)},
        error: {write: writer(2)},
        terminal: function () {
            return terminal;
        },
    };
}

// Each sleep takes a block of the heap for the program's stack while it
// sleeps, and gives it back when the program wakes. So that a program that
// has filled its memory can still wait for input, the block for the next
// sleep is taken as soon as the last one is given back, and from the start.
function keep_sleep_memory() {
    // asyncify_data_s: the stack's current and last address, and the rewind
    // id; the stack follows.
    var header = 12;
    var size = header + Asyncify.StackSize;
    var block = _malloc(size);
    Asyncify.allocateData = function () {
        var ptr = block || _malloc(size);
        block = 0;
        Asyncify.setDataHeader(ptr, ptr + header, Asyncify.StackSize);
        Asyncify.setDataRewindFunc(ptr);
        return ptr;
    };
    Asyncify.sleepCallbacks.push(function () {
        block = _malloc(size);
    });
}
