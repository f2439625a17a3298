// The page's PNG decoder: the browser's own (createImageBitmap), which answers in a later task of
// the page's event loop. The header is checked here first, so a refused image never reaches it, and
// the decoded size must be the header's, so the pixels copied back are exactly the ones allocated.
#include <emscripten.h>

#include <cstdint>
#include <map>
#include <utility>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/ImageDecoder.h"

namespace engine::image {

namespace {

struct Request {
    Ref<Component> host;
    uint32_t epoch = 0;
    PngSize size;
    DecodeDone done;
};

std::map<int, Request> requests;
int nextId = 1;

// clang-format off
EM_JS(void, timberfit_decode_png, (int id, const unsigned char* data, int size, int width, int height), {
    const bytes = HEAPU8.slice(data, data + size);
    const makeCanvas = () => typeof OffscreenCanvas === "function"
        ? new OffscreenCanvas(width, height)
        : Object.assign(document.createElement("canvas"), {width: width, height: height});
    // WebGL hands the pixels back as they were stored; a 2D canvas keeps them premultiplied, which
    // rounds the colour of translucent pixels, so it is only the fallback.
    const readWithWebGl = (image) => {
        let gl = Module.timberfitDecodeGl;
        if (gl === undefined) {
            try {
                gl = makeCanvas().getContext("webgl2", {premultipliedAlpha: false, antialias: false,
                                                        depth: false, stencil: false});
            } catch (e) {
                gl = null;
            }
            Module.timberfitDecodeGl = gl;
        }
        if (!gl || gl.isContextLost()) return null;
        const texture = gl.createTexture();
        const framebuffer = gl.createFramebuffer();
        try {
            gl.bindTexture(gl.TEXTURE_2D, texture);
            gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
            gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
            gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, image);
            gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
            gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
            if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) !== gl.FRAMEBUFFER_COMPLETE) return null;
            const rgba = new Uint8Array(width * height * 4);
            gl.pixelStorei(gl.PACK_ALIGNMENT, 1);
            gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
            return gl.getError() === gl.NO_ERROR ? rgba : null;
        } finally {
            gl.bindFramebuffer(gl.FRAMEBUFFER, null);
            gl.deleteFramebuffer(framebuffer);
            gl.deleteTexture(texture);
        }
    };
    const readWithCanvas = (image) => {
        const context = makeCanvas().getContext("2d", {willReadFrequently: true});
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, width, height).data;
    };
    const answer = (rgba) => {
        if (!rgba || rgba.length !== width * height * 4) { _timberfit_png_decoded(id, 0, 0); return; }
        const pixels = _malloc(rgba.length);
        HEAPU8.set(rgba, pixels);
        _timberfit_png_decoded(id, pixels, rgba.length);
        _free(pixels);
    };
    (async () => {
        let rgba = null;
        try {
            // Straight alpha and the file's own values, as the desktop's decoder gives them.
            const image = await createImageBitmap(new Blob([bytes], {type: "image/png"}),
                                                  {premultiplyAlpha: "none", colorSpaceConversion: "none"});
            try {
                if (image.width === width && image.height === height)
                    rgba = readWithWebGl(image) || readWithCanvas(image);
            } finally {
                image.close();
            }
        } catch (e) {
            rgba = null;
        }
        answer(rgba);
    })();
});
// clang-format on

}  // namespace

void DecodePngAsync(Component* host, std::string bytes, int maxSide, DecodeDone done) {
    if (!host || !done || !Engine::Exists()) return;
    const std::optional<PngSize> size = CheckPngHeader(bytes, maxSide);
    if (!size) {
        DeliverDecoded(Ref<Component>(host), host->HostEpoch(), std::nullopt, std::move(done));
        return;
    }
    const int id = nextId++;
    requests.emplace(id, Request{Ref<Component>(host), host->HostEpoch(), *size, std::move(done)});
    timberfit_decode_png(id, reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), size->width,
                         size->height);
}

// The browser's answer: pixels as RGBA bytes, or none when it could not decode the image.
void Decoded(int id, const unsigned char* rgba, size_t length) {
    auto it = requests.find(id);
    if (it == requests.end()) return;
    Request request = std::move(it->second);
    requests.erase(it);
    std::optional<Bitmap> result;
    if (rgba && length == size_t(request.size.width) * size_t(request.size.height) * 4) {
        Bitmap bitmap(request.size.width, request.size.height);
        for (size_t i = 0; i < bitmap.pixels.size(); ++i) {
            const unsigned char* p = rgba + i * 4;
            bitmap.pixels[i] = Bitmap::Pack(p[0], p[1], p[2], p[3]);
        }
        result = std::move(bitmap);
    }
    // Outside any frame here: the answer waits for the next one, bound to its host.
    DeliverDecoded(request.host, request.epoch, std::move(result), std::move(request.done));
}

}  // namespace engine::image

extern "C" EMSCRIPTEN_KEEPALIVE void timberfit_png_decoded(int id, const unsigned char* rgba, int length) {
    engine::image::Decoded(id, rgba, length > 0 ? size_t(length) : 0);
}
