// ESLint's checks for the web page's scripts, its tests under node and in
// the browser, and the page's benchmark: the recommended rules, and a few
// that keep the code plain.
import js from '@eslint/js';
import globals from 'globals';

export default [
    {ignores: ['build/', 'node_modules/']},
    js.configs.recommended,
    {
        files: ['web/**/*.js', 'web/**/*.mjs', 'bench/**/*.mjs', '*.mjs'],
        languageOptions: {
            ecmaVersion: 2023,
            sourceType: 'module',
            globals: {...globals.browser, ...globals.node},
        },
        rules: {
            'eqeqeq': 'error',
            'no-var': 'error',
            'prefer-const': 'error',
            'no-unused-vars': ['error', {args: 'after-used', caughtErrors: 'none'}],
            'no-shadow': 'error',
            'no-implicit-globals': 'error',
        },
    },
    {
        // Linked into the program's runtime with --pre-js: a script of its
        // own, in the runtime's scope.
        files: ['web/standard_streams.js', 'web/page_streams.js', 'web/node_streams.js'],
        languageOptions: {
            sourceType: 'script',
            ecmaVersion: 2019,
            globals: {Module: 'writable', FS: 'readonly', HEAPU8: 'readonly', HEAP32: 'readonly', Asyncify: 'readonly',
                addOnPreMain: 'readonly', _malloc: 'readonly', ERRNO_CODES: 'readonly', process: 'readonly'},
        },
        rules: {'no-var': 'off', 'no-implicit-globals': 'off'},
    },
];
