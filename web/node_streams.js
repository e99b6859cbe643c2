// The program's standard streams under node, byte for byte (linked in with
// --pre-js, after standard_streams.js, which installs the devices made
// here). The runtime's own streams are always terminals, decode input as
// UTF-8 and write output a line at a time through console.log; these move
// whole blocks between the program's buffers and node's file descriptors 0,
// 1 and 2 instead:
//
// - a stream is a terminal exactly when node's descriptor is one;
// - node's error codes become the program's errno values, so that its
//   messages name the system's reason;
// - a read or write that would block on a descriptor left non-blocking by
//   whoever started node waits and tries again;
// - standard input answers poll truthfully: it is readable when bytes wait,
//   or when the input has ended, and not otherwise (see poll_input below);
//   once it has ended, every read gives the end, as the C library's do;
// - and FIONREAD: how many bytes a read takes without waiting.
//
// A failed consistency check aborts the program; under node that ends the
// process by SIGABRT, as it does the native program.

/* global POLLIN, install_standard_streams -- standard_streams.js's */
install_standard_streams(node_streams);

Module['onAbort'] = function () {
    process.kill(process.pid, 'SIGABRT');
};

function node_streams() {
    var fs = require('fs');
    var tty = require('tty');

    function errno_of(e) {
        var code = e && e.code;
        return (code && ERRNO_CODES[code]) || ERRNO_CODES.EIO;
    }

    var pause = new Int32Array(new SharedArrayBuffer(4));
    function wait_a_moment() {
        Atomics.wait(pause, 0, 0, 10);
    }

    // Bytes poll_input has read ahead, served before anything else.
    var ahead = null;
    var input_ended = false;
    // How poll_input finds out whether bytes wait, decided at its first call:
    // 'at-once' for a regular file, a directory or a block device, which
    // answer a read at once (with bytes, the end, or an error), as poll says
    // of them; a descriptor number for a pipe, a FIFO or a terminal: a second,
    // non-blocking open of the same thing, which reads from the same kernel
    // buffer without waiting; 'unknown' for a socket or without /proc, where
    // the answer is "not readable", which costs the program an early flush
    // at most.
    var probe = null;

    function open_probe() {
        var kind = fs.fstatSync(0);
        if (kind.isSocket())
            return 'unknown';
        if (!kind.isFIFO() && !kind.isCharacterDevice())
            return 'at-once';
        try {
            var flags = fs.constants.O_RDONLY | fs.constants.O_NONBLOCK | fs.constants.O_NOCTTY;
            return fs.openSync('/proc/self/fd/0', flags);
        } catch (e) {
            return 'unknown';
        }
    }

    function poll_input() {
        if (ahead !== null || input_ended)
            return POLLIN;
        if (probe === null) {
            try {
                probe = open_probe();
            } catch (e) {
                // fd 0 can't even be looked at: a read will say why.
                probe = 'at-once';
            }
        }
        if (probe === 'at-once')
            return POLLIN;
        if (probe === 'unknown')
            return 0;
        var chunk = Buffer.allocUnsafe(65536);
        try {
            var n = fs.readSync(probe, chunk, 0, chunk.length, null);
            if (n === 0)
                input_ended = true;
            else
                ahead = chunk.subarray(0, n);
            return POLLIN;
        } catch (e) {
            // EAGAIN: nothing yet. Any other error is the read's to report.
            return e.code === 'EAGAIN' ? 0 : POLLIN;
        }
    }

    // The bytes poll_input has read ahead, or, for a descriptor that answers
    // a read at once, as many as any read asks for.
    function count_input() {
        if (poll_input() === 0)
            return 0;
        return probe === 'at-once' ? 0x7fffffff : ahead === null ? 0 : ahead.length;
    }

    function read_input(stream, buffer, offset, length) {
        if (length === 0)
            return 0;
        if (ahead !== null) {
            var n = Math.min(length, ahead.length);
            buffer.set(ahead.subarray(0, n), offset);
            ahead = n < ahead.length ? ahead.subarray(n) : null;
            return n;
        }
        // The end poll_input has read: a terminal tells it once, and a read
        // of descriptor 0 would wait for more.
        if (input_ended)
            return 0;
        for (;;) {
            try {
                var got = fs.readSync(0, buffer, offset, length, null);
                if (got === 0)
                    input_ended = true;
                return got;
            } catch (e) {
                if (e.code === 'EAGAIN') {
                    wait_a_moment();
                    continue;
                }
                if (e.code === 'EOF') {
                    input_ended = true;
                    return 0;
                }
                throw new FS.ErrnoError(errno_of(e));
            }
        }
    }

    function writer(fd) {
        return function (stream, buffer, offset, length) {
            var done = 0;
            while (done < length) {
                try {
                    done += fs.writeSync(fd, buffer, offset + done, length - done);
                } catch (e) {
                    if (e.code === 'EAGAIN') {
                        wait_a_moment();
                        continue;
                    }
                    // What was written counts; the next write meets the error.
                    if (done > 0)
                        return done;
                    throw new FS.ErrnoError(errno_of(e));
                }
            }
            return length;
        };
    }

    return {
        name: 'node', major: 64,
        input: {read: read_input, poll: poll_input, count: count_input},
        output: {write: writer(1)},
        error: {write: writer(2)},
        terminal: tty.isatty,
        common: {
            llseek: function () {
                throw new FS.ErrnoError(ERRNO_CODES.ESPIPE);
            },
        },
    };
}
