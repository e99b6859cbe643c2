// Headless chromium for the tests, driven over the DevTools protocol on a
// pipe (--remote-debugging-pipe: commands on the browser's fd 3, answers
// and events on its fd 4, each a JSON text ended by a NUL), and the site
// served on 127.0.0.1 from the test itself.
import {spawn} from 'node:child_process';
import {createServer} from 'node:http';
import {mkdtempSync, readFile, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';

const types = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
    '.wasm': 'application/wasm', '.json': 'application/json', '.svg': 'image/svg+xml', '.txt': 'text/plain',
};

/// Serves folder on 127.0.0.1 at a port of the system's choosing, and the
/// files of extra at their paths; resolves to {url, requests, close},
/// requests being every path asked for.
export function serve(folder, extra = {}) {
    const requests = [];
    const server = createServer((request, response) => {
        const url = new URL(request.url, 'http://127.0.0.1');
        requests.push(url.pathname);
        const file = path.join(folder, path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, ''));
        const name = extra[url.pathname] ?? (file.endsWith(path.sep) ? path.join(file, 'index.html') : file);
        readFile(name, (error, data) => {
            if (error) {
                response.writeHead(404);
                response.end();
                return;
            }
            response.writeHead(200, {'Content-Type': types[path.extname(name)] || 'application/octet-stream'});
            response.end(data);
        });
    });
    return new Promise((resolve) => {
        server.listen(0, '127.0.0.1', () => {
            resolve({url: `http://127.0.0.1:${server.address().port}/`, requests, close: () => server.close()});
        });
    });
}

/// Starts chromium; its profile is a scratch folder, removed on close, and
/// its own messages go to log_file.
export async function launch({log_file, executable = 'chromium'}) {
    const profile = mkdtempSync(path.join(tmpdir(), 'avltree-chromium-'));
    const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, '--remote-debugging-pipe'];
    // Chromium's sandbox refuses to run as root; nobody else needs this.
    if (process.geteuid && process.geteuid() === 0)
        args.push('--no-sandbox');
    const child = spawn(executable, [...args, 'about:blank'], {stdio: ['ignore', 'pipe', 'pipe', 'pipe', 'pipe']});
    const log = [];
    child.stdout.on('data', (data) => log.push(data));
    child.stderr.on('data', (data) => log.push(data));
    const browser = new Browser(child, profile, () => writeFileSync(log_file, Buffer.concat(log)));
    await browser.send('Target.setDiscoverTargets', {discover: true});
    return browser;
}

class Browser {
    constructor(child, profile, save_log) {
        this.child = child;
        this.profile = profile;
        this.save_log = save_log;
        this.next_id = 1;
        this.waiting = new Map();
        this.listeners = new Set();
        let pending = Buffer.alloc(0);
        child.stdio[4].on('data', (data) => {
            pending = Buffer.concat([pending, data]);
            for (let end; (end = pending.indexOf(0)) >= 0; pending = pending.subarray(end + 1))
                this.receive(JSON.parse(pending.subarray(0, end).toString()));
        });
        this.exited = new Promise((resolve) => child.on('exit', resolve));
    }

    receive(message) {
        if (message.id !== undefined) {
            const {resolve, reject, method} = this.waiting.get(message.id);
            this.waiting.delete(message.id);
            if (message.error)
                reject(new Error(`${method}: ${message.error.message}`));
            else
                resolve(message.result);
            return;
        }
        for (const listener of this.listeners)
            listener(message);
    }

    /// A command to the browser, or with session_id to one page.
    send(method, params = {}, session_id = undefined) {
        const id = this.next_id++;
        const message = {id, method, params};
        if (session_id)
            message.sessionId = session_id;
        this.child.stdio[3].write(JSON.stringify(message) + '\0');
        return new Promise((resolve, reject) => this.waiting.set(id, {resolve, reject, method}));
    }

    /// Resolves to the first event named method (of the page session_id)
    /// that satisfies test.
    event(method, session_id, test = () => true) {
        return new Promise((resolve) => {
            const listener = (message) => {
                if (message.method === method && message.sessionId === session_id && test(message.params)) {
                    this.listeners.delete(listener);
                    resolve(message.params);
                }
            };
            this.listeners.add(listener);
        });
    }

    /// A new page width by height CSS pixels, in the light or the dark
    /// colour scheme, asking for reduced motion or not.
    async new_page({width = 1200, height = 900, dark = false, reduced_motion = false} = {}) {
        const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
        const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
        const page = new Page(this, sessionId);
        await page.send('Page.enable');
        await page.send('Runtime.enable');
        await page.send('Network.enable');
        await page.send('HeapProfiler.enable');
        await page.send('Page.addScriptToEvaluateOnNewDocument', {source: watch_memories});
        await page.send('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: 1, mobile: false});
        await page.send('Emulation.setEmulatedMedia',
            {features: [{name: 'prefers-color-scheme', value: dark ? 'dark' : 'light'},
                {name: 'prefers-reduced-motion', value: reduced_motion ? 'reduce' : 'no-preference'}]});
        return page;
    }

    async close() {
        try {
            await Promise.race([this.send('Browser.close'), this.exited]);
        } catch {
            this.child.kill();
        }
        await this.exited;
        this.save_log();
        rmSync(this.profile, {recursive: true, force: true});
    }
}

// Before a page's own scripts run: every WebAssembly.Memory the page makes
// is watched, without being held, so that a test can count those alive.
const watch_memories = `(() => {
    const made = [];
    WebAssembly.Memory = new Proxy(WebAssembly.Memory, {
        construct(target, args) {
            const memory = Reflect.construct(target, args);
            made.push(new WeakRef(memory));
            return memory;
        },
    });
    Object.defineProperty(window, 'avltree_test_live_memories',
        {value: () => made.filter((memory) => memory.deref() !== undefined).length});
})()`;

class Page {
    constructor(browser, session_id) {
        this.browser = browser;
        this.session_id = session_id;
        this.errors = [];
        this.requests = [];
        browser.listeners.add((message) => {
            if (message.sessionId !== session_id)
                return;
            if (message.method === 'Runtime.exceptionThrown')
                this.errors.push(message.params.exceptionDetails.exception?.description ?? message.params.exceptionDetails.text);
            if (message.method === 'Network.requestWillBeSent')
                this.requests.push(message.params.request.url);
        });
    }

    send(method, params = {}) {
        return this.browser.send(method, params, this.session_id);
    }

    async navigate(url) {
        const loaded = this.browser.event('Page.loadEventFired', this.session_id);
        await this.send('Page.navigate', {url});
        await loaded;
    }

    /// The value of expression in the page, awaited if it is a promise.
    async evaluate(expression) {
        const {result, exceptionDetails} = await this.send('Runtime.evaluate',
            {expression, awaitPromise: true, returnByValue: true});
        if (exceptionDetails)
            throw new Error(`${expression}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
        return result.value;
    }

    /// Resolves once expression is true in the page; rejects after patience
    /// (milliseconds), naming it. The page itself tries it every few
    /// milliseconds.
    async wait_for(expression, patience = 30000) {
        const became_true = await this.evaluate(`new Promise((resolve, reject) => {
            const deadline = performance.now() + ${patience};
            const attempt = () => {
                try {
                    if (${expression})
                        resolve(true);
                    else if (performance.now() > deadline)
                        resolve(false);
                    else
                        setTimeout(attempt, 4);
                } catch (error) {
                    reject(error);
                }
            };
            attempt();
        })`);
        if (!became_true)
            throw new Error(`still false: ${expression}`);
    }

    /// Types text into the focused element, as a keyboard would.
    type(text) {
        return this.send('Input.insertText', {text});
    }

    /// Presses and releases a key: 'Enter', 'Tab', 'ArrowUp', 'PageUp' and
    /// the like, with modifiers (1 Alt, 2 Ctrl, 4 Meta, 8 Shift).
    async press(key, modifiers = 0) {
        const codes = {Enter: 13, Tab: 9, Escape: 27, ArrowUp: 38, ArrowDown: 40, ArrowLeft: 37, ArrowRight: 39,
            PageUp: 33, PageDown: 34, Home: 36, End: 35, ' ': 32, '+': 187, '-': 189, '0': 48, d: 68};
        const code = /^\d$/.test(key) ? `Digit${key}` : key.length === 1 ? `Key${key.toUpperCase()}` : key;
        const event = {key, code, modifiers,
            windowsVirtualKeyCode: codes[key] ?? key.toUpperCase().charCodeAt(0)};
        const text = key === 'Enter' ? '\r' : key.length === 1 && !(modifiers & 2) ? key : undefined;
        await this.send('Input.dispatchKeyEvent', {type: text ? 'keyDown' : 'rawKeyDown', ...event, text});
        await this.send('Input.dispatchKeyEvent', {type: 'keyUp', ...event});
    }

    /// Clicks the left mouse button at (x, y), in CSS pixels of the page's
    /// viewport, as a mouse would: pressed, then released.
    async click_at(x, y) {
        for (const type of ['mousePressed', 'mouseReleased'])
            await this.send('Input.dispatchMouseEvent', {type, x, y, button: 'left', buttons: 1, clickCount: 1});
    }

    /// The number of WebAssembly memories the page has made that are still
    /// alive once all garbage is collected.
    async live_memories() {
        await this.send('HeapProfiler.collectGarbage');
        return this.evaluate('window.avltree_test_live_memories()');
    }

    async screenshot(file) {
        const {data} = await this.send('Page.captureScreenshot', {format: 'png'});
        writeFileSync(file, Buffer.from(data, 'base64'));
    }

    /// Chooses files for the file input the selector finds.
    async set_files(selector, files) {
        const {result} = await this.send('Runtime.evaluate', {expression: `document.querySelector(${JSON.stringify(selector)})`});
        await this.send('DOM.setFileInputFiles', {files, objectId: result.objectId});
    }
}
