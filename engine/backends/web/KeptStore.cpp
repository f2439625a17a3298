#include "engine/backends/web/KeptStore.h"

#include <emscripten.h>

#include <map>

#include "engine/Log.h"

namespace engine::web {

namespace {

std::map<int, std::function<void()>> loading;  // by the load's number
int lastLoad = 0;
long stored = 0;
int storing = 0;

// clang-format off
// The database is the page's (index.html opens it while the script and the wasm download): a
// promise of it (of null where it cannot be had). Quoted names: the closure compiler
// keeps them as the page spells them.
EM_JS(void, timberfit_kept_load, (int id, const char* folder, const char* names), {
    const dir = UTF8ToString(folder);
    const wanted = UTF8ToString(names).split("\n").filter((name) => name.length > 0);
    try { FS.mkdir(dir); } catch (e) { /* already there */ }
    const page = window["timberfit"];
    const opened = page && page["keptStore"];
    if (!opened || wanted.length == 0) {
        _timberfit_kept_loaded(id);
        return;
    }
    // A store that never answers holds the game back no longer than this: what it would have
    // given is made instead.
    const late = setTimeout(() => _timberfit_kept_loaded(id), 3000);
    opened.then((db) => new Promise((resolve) => {
        if (!db) return resolve();
        const transaction = db.transaction(["files"], "readonly");
        const files = transaction.objectStore("files");
        for (const name of wanted) {
            const request = files.get(name);
            request.onsuccess = () => {
                const bytes = request.result;
                // What is not bytes is not ours to read; the engine's reader checks the rest.
                if (!ArrayBuffer.isView(bytes)) return;
                const view = new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
                try {
                    FS.writeFile(dir + "/" + name, view, {canOwn: true});
                } catch (e) { /* left to be made again */ }
            };
        }
        transaction.oncomplete = transaction.onabort = transaction.onerror = () => resolve();
    })).catch((error) => console.warn("reading the kept art: " + error))
       .then(() => {
           clearTimeout(late);
           _timberfit_kept_loaded(id);
       });
});

EM_JS(void, timberfit_kept_store, (const char* path, const char* name), {
    const file = UTF8ToString(path), key = UTF8ToString(name);
    const page = window["timberfit"];
    const opened = page && page["keptStore"];
    let bytes = null;
    try {
        bytes = FS.readFile(file);
        FS.unlink(file);
    } catch (e) { /* gone already */ }
    if (!opened || !bytes) {
        _timberfit_kept_stored(0);
        return;
    }
    opened.then((db) => new Promise((resolve, reject) => {
        if (!db) return reject("no store");
        const transaction = db.transaction(["files"], "readwrite");
        transaction.objectStore("files").put(bytes, key);
        transaction.oncomplete = () => resolve();
        transaction.onabort = transaction.onerror = () => reject(transaction.error);
    })).then(() => _timberfit_kept_stored(1), (error) => {
        console.warn("keeping the art: " + error);
        _timberfit_kept_stored(0);
    });
});

EM_JS(void, timberfit_kept_release, (const char* folder), {
    const dir = UTF8ToString(folder);
    let names = [];
    try { names = FS.readdir(dir); } catch (e) { return; }
    for (const name of names) {
        if (name == "." || name == "..") continue;
        try { FS.unlink(dir + "/" + name); } catch (e) { /* a folder: none is made here */ }
    }
});
// clang-format on

}  // namespace

void KeptStore::Load(const std::vector<std::string>& names, std::function<void()> done) {
    const int id = ++lastLoad;
    loading[id] = std::move(done);
    std::string list;
    for (const auto& name : names) list += name + "\n";
    timberfit_kept_load(id, FOLDER, list.c_str());
}

void KeptStore::Store(const std::filesystem::path& file) {
    ++storing;
    timberfit_kept_store(file.c_str(), file.filename().c_str());
}

void KeptStore::Release() {
    timberfit_kept_release(FOLDER);
}

long KeptStore::Stored() {
    return stored;
}

bool KeptStore::Pending() {
    return storing > 0;
}

}  // namespace engine::web

extern "C" EMSCRIPTEN_KEEPALIVE void timberfit_kept_loaded(int id) {
    auto it = engine::web::loading.find(id);
    if (it == engine::web::loading.end()) return;
    auto done = std::move(it->second);
    engine::web::loading.erase(it);
    if (done) done();
}

extern "C" EMSCRIPTEN_KEEPALIVE void timberfit_kept_stored(int ok) {
    using namespace engine::web;
    if (storing > 0) --storing;
    if (ok)
        ++stored;
    else
        engine::log::Warning("the kept art was not stored: the next start makes it again");
}
