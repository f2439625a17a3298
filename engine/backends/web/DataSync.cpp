/*
 * Writes an in-memory folder back to IndexedDB, one write at a time. Save starts a write or,
 * during one, sets a flag; the browser later calls timberfit_idb_saved, which starts the flagged
 * write or schedules a retry after a failure. The retry timer goes through Save again, so it obeys
 * the same rule.
 */
#include "engine/backends/web/DataSync.h"

#include <emscripten.h>

#include <algorithm>
#include <string>

#include "engine/Log.h"

namespace engine::web {

namespace {

std::function<void()> onReady;
bool syncing = false;
bool again = false;
bool retryScheduled = false;
long saved = 0;
double retrySeconds = DataSync::RETRY_SECONDS;

// clang-format off
EM_JS(void, timberfit_idb_mount, (const char* folder), {
    const path = UTF8ToString(folder);
    try { FS.mkdir(path); } catch (e) { /* already there */ }
    FS.mount(IDBFS, {}, path);
    FS.syncfs(true, (error) => _timberfit_idb_loaded(error ? 0 : 1));
});

EM_JS(void, timberfit_idb_save, (), {
    FS.syncfs(false, (error) => {
        if (error) console.error("saving the data folder: " + error);
        _timberfit_idb_saved(error ? 0 : 1);
    });
});

EM_JS(void, timberfit_idb_retry_later, (double seconds), {
    setTimeout(() => _timberfit_idb_retry(), seconds * 1000);
});
// clang-format on

void Start() {
    syncing = true;
    // This write covers all changes so far, so earlier requests are met.
    again = false;
    timberfit_idb_save();
}

}  // namespace

void DataSync::Mount(std::function<void()> ready) {
    onReady = std::move(ready);
    timberfit_idb_mount(FOLDER);
}

void DataSync::Save() {
    if (syncing) {
        again = true;  // what changed during this write goes in the next one
        return;
    }
    Start();
}

long DataSync::Saved() {
    return saved;
}

bool DataSync::Pending() {
    // Waiting for a retry counts too: after a failure the data is still unwritten though no write
    // is running.
    return syncing || again || retryScheduled;
}

}  // namespace engine::web

using engine::web::DataSync;

extern "C" EMSCRIPTEN_KEEPALIVE void timberfit_idb_loaded(int ok) {
    if (!ok) engine::log::Error("cannot read the saved data from IndexedDB; starting without it");
    auto ready = std::move(engine::web::onReady);
    if (ready) ready();
}

extern "C" EMSCRIPTEN_KEEPALIVE void timberfit_idb_saved(int ok) {
    using namespace engine::web;
    syncing = false;
    if (ok) {
        ++saved;
        retrySeconds = DataSync::RETRY_SECONDS;
        if (again) Start();
        return;
    }
    engine::log::Error("the data folder was not saved to IndexedDB; trying again in " +
                       std::to_string(int(retrySeconds)) + " s");
    // The retry writes the whole folder, so it also covers the request dropped here.
    again = false;
    // A Save made while the timer runs can fail too; it adds no second timer and does not lengthen
    // the delay. Successive delays are 2, 4, 8, 16, 32, then 60 seconds.
    if (!retryScheduled) {
        retryScheduled = true;
        timberfit_idb_retry_later(retrySeconds);
        // A browser without IndexedDB (a private window of some) is not asked every moment.
        retrySeconds = std::min(retrySeconds * 2.0, DataSync::MAX_RETRY_SECONDS);
    }
}

extern "C" EMSCRIPTEN_KEEPALIVE void timberfit_idb_retry() {
    // Cleared before saving, so that another failure can schedule the next retry.
    engine::web::retryScheduled = false;
    DataSync::Save();
}
