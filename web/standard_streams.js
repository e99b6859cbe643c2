// The set-up of the program's standard streams that its two builds share,
// the one for node (node_streams.js) and the web page's (page_streams.js),
// each linked in with --pre-js after this: three devices made from the
// build's own operations, opened as descriptors 0, 1 and 2 before main runs
// in place of the runtime's own streams.
/* exported POLLIN, install_standard_streams */

var POLLIN = 1;

/// Before main runs, calls streams() for the three devices' operations and
/// installs them: {input: {read, poll, count}, output: {write}, error:
/// {write}, terminal(fd), name, major} and, optionally, more operations for
/// every device (common). count() is how many bytes a read takes without
/// waiting, which FIONREAD answers; terminal(fd) whether descriptor fd
/// counts as a terminal. The devices are /dev/<name>-fd0 to -fd2, device
/// numbers major, 0 to 2.
function install_standard_streams(streams) {
    Module['preRun'] = (Module['preRun'] || []).concat(function () {
        // Once the runtime has made its own streams, and before main runs.
        addOnPreMain(function () {
            open_standard_streams(streams());
        });
    });
}

function open_standard_streams({input, output, error, terminal, name, major, common = {}}) {
    var devices = [
        {read: input.read, poll: input.poll,
            // FIONREAD, the one request the runtime hands on to a device.
            ioctl: function (stream, request, argp) {
                HEAP32[argp >> 2] = input.count();
                return 0;
            }},
        {write: output.write},
        {write: error.write},
    ];
    var modes = [0 /* O_RDONLY */, 1 /* O_WRONLY */, 1];
    devices.forEach(function (ops, fd) {
        Object.assign(ops, common);
        var is_terminal = terminal(fd);
        ops.open = function (stream) {
            // The runtime's ioctl answers a terminal request for a stream
            // that has a tty, and refuses it for any other.
            stream.tty = is_terminal ? {} : undefined;
            stream.seekable = false;
        };
        var id = FS.makedev(major, fd);
        FS.registerDevice(id, ops);
        var path = '/dev/' + name + '-fd' + fd;
        FS.mkdev(path, id);
        var old = FS.getStream(fd);
        if (old)
            FS.close(old);
        var stream = FS.open(path, modes[fd]);
        if (stream.fd !== fd)
            throw new Error('standard stream ' + fd + ' came out as ' + stream.fd);
    });
}
