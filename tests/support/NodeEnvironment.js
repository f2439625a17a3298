// The wasm tests run under node: they see node's environment (GoogleTest's shard variables, the
// tests' own switches) as a native test sees its process's, not emscripten's made-up one.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  Object.assign(ENV, process.env);
});
