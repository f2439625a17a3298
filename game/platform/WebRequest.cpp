/*
 * Sends a GET through the platform's HTTP service and passes the answer to the caller's callback.
 * A request that cannot be sent gets a made-up failure through the scheduler, while a sent one is
 * checked against its host when the answer arrives. Both paths end in Deliver, which logs a
 * standard exception from the callback instead of letting it out.
 */
#include "platform/WebRequest.h"

#include <exception>
#include <utility>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace {

// Network answers are outside data: nothing they trigger may throw into the frame loop.
void Deliver(const WebRequest::Done& done, const engine::HttpResponse& response) {
    try {
        done(response);
    } catch (const std::exception& e) {
        engine::log::Warning(std::string("web answer handling failed: ") + e.what());
    }
}

}  // namespace

void WebRequest::Get(engine::Component* host, const std::string& url, float timeoutSeconds, size_t maxBytes,
                     Done done) {
    if (!host || !done || !engine::Engine::Exists()) return;
    engine::Engine& engine = engine::Engine::Get();
    engine::IHttp* http = engine.platform().http;
    if (!http || url.empty()) {
        const std::string why = url.empty() ? "no address configured" : "no network";
        // Status 0 marks an answer without an HTTP status; ErrorText then returns the text in why.
        engine.scheduler().RunAfter(
            host, 0.0f,
            [done, why] {
                Deliver(done, engine::HttpResponse{0, "", why});
            },
            true);
        return;
    }
    const engine::Ref<engine::Component> owner(host);
    // A host switched off and on again still exists, so the reference alone would let a stale
    // answer through; the changed epoch stops it.
    const uint32_t epoch = host->HostEpoch();
    http->Get(url, timeoutSeconds, maxBytes,
              [owner, epoch, done = std::move(done)](const engine::HttpResponse& r) {
                  if (!owner || owner->HostEpoch() != epoch) return;
                  Deliver(done, r);
              });
}

std::string WebRequest::ErrorText(const engine::HttpResponse& response) {
    if (response.Ok()) return "";
    if (response.status == 0) return response.error.empty() ? "request failed" : response.error;
    return "HTTP " + std::to_string(response.status);
}
