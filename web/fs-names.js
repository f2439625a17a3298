// Appended to the page's script (--post-js). The browser tests and bench/web-figures reach the data
// folder through Module.FS; the closure compiler renames the methods of emscripten's FS object
// unless they are also named by a string.
FS['writeFile'] = FS.writeFile;
FS['readFile'] = FS.readFile;
FS['unlink'] = FS.unlink;
FS['mkdir'] = FS.mkdir;
FS['readdir'] = FS.readdir;
FS['syncfs'] = FS.syncfs;
