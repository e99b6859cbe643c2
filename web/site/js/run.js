// Running the program: the page's build of avltree (program.js and
// program.wasm, its real main() and command loop) in a WebAssembly instance
// of its own, fed on standard input, its output handed back by stream.
//
//   const code = await load_program_code(url_of_program_wasm);
//   const program = await start_program(code, {memory_limit: 256 << 20});
//   const {output} = await program.send(bytes);   // run until it waits again
//   await program.end();                          // end of input
//   program.release();                            // once it is not needed
//
// The program counts its streams as terminals, as at a console, unless told
// otherwise. Only one send or end runs at a time. A program holds its memory
// until it is released, even once main has returned: whoever starts one
// releases it.
import create_program from '../program.js';

const page_size = 65536;
// What program.wasm is linked with: its memory starts this large.
const initial_memory = 2 << 20;

/// The smallest and the largest memory limits a program can start with.
export const smallest_memory_limit = 4 << 20;
export const largest_memory_limit = 2 ** 31;

/// The compiled program, to start any number of times.
export async function load_program_code(url) {
    if (typeof WebAssembly.compileStreaming === 'function' && typeof fetch === 'function' && !url.startsWith('file:')) {
        try {
            return await WebAssembly.compileStreaming(fetch(url));
        } catch {
            // A server that labels .wasm wrongly: compiled from the bytes below.
        }
    }
    const response = await fetch(url);
    if (!response.ok)
        throw new Error(`${url}: ${response.status} ${response.statusText}`);
    return WebAssembly.compile(await response.arrayBuffer());
}

/// The compiled program from bytes (for node).
export function compile_program_code(bytes) {
    return WebAssembly.compile(bytes);
}

class Program {
    constructor() {
        this.module = null;
        // Set once main has returned, or the program has stopped: {status},
        // or {failure: 'check' | 'runtime', message}; or {released: true}
        // when it was released before that.
        this.ended = null;
        this.released = false;
        this.output = [];  // {fd, bytes} of the send or end under way
        this.settle = null;  // resolves the send or end under way
        this.abort_message = null;
        this.startup_output = [];  // what main wrote before its first read
    }

    /// Sends bytes (a Uint8Array) to standard input and resolves, once the
    /// program waits for more or has ended, to {output: [{fd, bytes}...],
    /// ended}. With by_lines, the program reads one line at a time, as from a
    /// terminal; otherwise in large blocks.
    send(bytes, {by_lines = false} = {}) {
        return this.run(() => {
            this.module.input_by_lines = by_lines;
            this.module.send_input(bytes);
        });
    }

    /// Ends standard input and resolves, once main has returned, as send does.
    end() {
        return this.run(() => this.module.end_input());
    }

    run(start) {
        if (this.settle !== null)
            throw new Error('the program is still running a step');
        if (this.ended !== null)
            return Promise.resolve({output: [], ended: this.ended});
        const settled = new Promise((resolve) => {
            this.settle = resolve;
        });
        start();
        return settled;
    }

    finish_step() {
        if (this.settle === null)
            return;
        const settle = this.settle;
        const output = this.output;
        this.settle = null;
        this.output = [];
        settle({output, ended: this.ended});
    }

    /// Whether every line the program has taken from its input ran whole,
    /// as far as it is known: the program took no part of a line after them,
    /// and has asked for more input since. Once it has ended, whether it
    /// ended between two lines rather than during one.
    ran_lines_taken() {
        return this.module?.ran_lines_taken() ?? false;
    }

    /// Ends the program where it stands, without the end of its input, and
    /// lets go of its instance and its memory. A send or end under way
    /// resolves at once with what was written so far; every call after
    /// resolves as for a program that has ended.
    release() {
        if (this.released)
            return;
        this.released = true;
        this.ended ??= {released: true};
        this.module?.close_streams();
        this.module = null;
        this.finish_step();
    }
}

/// Starts the program's main() in a new instance of code, with memory that
/// may grow to memory_limit bytes. Resolves once main waits for its first
/// input. (create is the module factory of code, for programs other than
/// avltree's that are built the same way.)
export async function start_program(code, {memory_limit = largest_memory_limit, terminal = true, create = create_program} = {}) {
    const program = new Program();
    const limit = Math.max(smallest_memory_limit, Math.min(memory_limit, largest_memory_limit));
    const module_options = {
        terminal,
        wasmMemory: new WebAssembly.Memory({initial: initial_memory / page_size, maximum: limit / page_size}),
        instantiateWasm(imports, receive) {
            WebAssembly.instantiate(code, imports).then((instance) => receive(instance, code));
            return {};
        },
        // The code comes compiled: the runtime has no file to find, and no
        // address to find it from where its script is a blob: (the one-file
        // page's).
        locateFile: (name) => name,
        on_output(fd, bytes) {
            program.output.push({fd, bytes});
        },
        on_wait() {
            program.finish_step();
        },
        onAbort(what) {
            program.abort_message = String(what);
        },
        // The runtime's own notes; the program writes only through its
        // streams.
        print() {},
        printErr() {},
    };
    program.module = await create(module_options);
    const started = new Promise((resolve) => {
        program.settle = resolve;
    });
    const stop = (ended) => {
        program.ended ??= ended;
        program.finish_step();
    };
    let main;
    try {
        main = Promise.resolve(program.module.ccall('main', 'number', [], [], {async: true}));
    } catch (error) {
        main = Promise.reject(error);
    }
    main.then((status) => stop({status}), (error) => stop(failure_of(error, program)));
    program.startup_output = (await started).output;
    return program;
}

// A failed consistency check writes its report to standard error before it
// aborts; any other stop is the runtime's.
function failure_of(error, program) {
    const wrote_report = program.output.some(({fd, bytes}) => fd === 2 && starts_with(bytes, 'Assertion failed: '));
    const message = program.abort_message ?? String(error && error.message || error);
    return {failure: wrote_report ? 'check' : 'runtime', message};
}

function starts_with(bytes, text) {
    if (bytes.length < text.length)
        return false;
    for (let i = 0; i < text.length; i++)
        if (bytes[i] !== text.charCodeAt(i))
            return false;
    return true;
}
