#include "engine/backends/web/WebGlRenderer.h"

#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/Log.h"
#include "engine/backends/web/Page.h"

// clang-format off
// Whether WebGL2 can be had, asked on a canvas of the probe's own and given back at once: 0 none,
// 1 on a GPU, 2 drawn in software by the browser.
EM_JS(int, timberfit_webgl2_probe, (), {
    var canvas = document.createElement("canvas");
    var gl = null;
    try {
        gl = canvas.getContext("webgl2");
    } catch (e) {
    }
    if (!gl) return 0;
    var info = gl.getExtension("WEBGL_debug_renderer_info");
    var name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || "");
    var lose = gl.getExtension("WEBGL_lose_context");
    if (lose) lose.loseContext();
    return /swiftshader|llvmpipe|softpipe|software|basic render/i.test(name) ? 2 : 1;
});
// The current context's largest texture side (GL_MAX_TEXTURE_SIZE). Asked directly: glGetIntegerv
// brings the glue's answer to every query there is, 0.3 KB of the gzipped script for this one.
EM_JS(int, timberfit_gl_largest_texture, (), {
    return GLctx.getParameter(0x0D33) | 0;
});
// clang-format on

namespace engine::web {

namespace {

constexpr int NO_WEBGL2 = 0, SOFTWARE_WEBGL2 = 2;

// Drawn frames a texture may go unused before it is released.
constexpr long TEXTURE_IDLE_FRAMES = 180;
// Texels of the upload buffer kept from one upload to the next (1 MB).
constexpr size_t STAGING_KEPT = 256u << 10;
// Quads in one draw call: their vertices are numbered by 16-bit indices.
constexpr size_t QUADS_PER_DRAW = 16384;

// Sampling modes, as the fragment shaders read them.
constexpr float FLAT = 0, NEAREST = 1, BILINEAR = 2, RESAMPLED = 3;

const char* const VERTEX_SHADER = R"(#version 300 es
uniform vec2 viewportSize;
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texel;
layout(location = 2) in vec4 tint;
layout(location = 3) in vec3 sampling;
out vec2 vTexel;
out vec4 vTint;
flat out int vMode;
flat out vec2 vScale;
void main() {
    gl_Position = vec4(position.x / viewportSize.x * 2.0 - 1.0, 1.0 - position.y / viewportSize.y * 2.0, 0.0, 1.0);
    vTexel = texel;
    vTint = tint;
    vMode = int(sampling.x + 0.5);
    vScale = sampling.yz;
}
)";

// Modes 0 to 2, without branches (a software GL runs every side of one): a flat colour (the
// texel is not used), the texel under the pixel centre (the texture's filter sampled at that
// texel's centre gives it exactly), bilinear (the texture's own filter).
const char* const DIRECT_SHADER = R"(#version 300 es
precision highp float;
uniform highp sampler2D picture;
in vec2 vTexel;
in vec4 vTint;
flat in int vMode;
flat in vec2 vScale;
out vec4 colour;
void main() {
    vec2 at = vMode == 1 ? floor(vTexel) + 0.5 : vTexel;
    vec4 texel = texture(picture, at / vec2(textureSize(picture, 0)));
    colour = (vMode == 0 ? vec4(1.0) : texel) * vTint;
}
)";

// Mode 3, in a program of its own: along each axis a box over the pixel's footprint where it
// shrinks, the two nearest texels where it grows, texels clamped to the texture as the software
// resampler clamps them.
const char* const RESAMPLE_SHADER = R"(#version 300 es
precision highp float;
precision highp int;
uniform highp sampler2D picture;
in vec2 vTexel;
in vec4 vTint;
flat in int vMode;
flat in vec2 vScale;
out vec4 colour;
const int MAX_TAPS = 16;
void Taps(float at, float scale, out int first, out int count, out float lo, out float hi, out float fraction) {
    if (scale > 1.0) {
        lo = at - 0.5 * scale;
        hi = lo + scale;
        first = int(floor(lo));
        count = min(int(ceil(hi)) - first, MAX_TAPS);
        fraction = 0.0;
    } else {
        float centre = at - 0.5;
        first = int(floor(centre));
        count = 2;
        fraction = centre - float(first);
        lo = hi = 0.0;
    }
}
float Weight(int index, int first, float scale, float lo, float hi, float fraction) {
    if (scale > 1.0) {
        float i = float(first + index);
        return max(0.0, min(hi, i + 1.0) - max(lo, i));
    }
    return index == 0 ? 1.0 - fraction : fraction;
}
void main() {
    ivec2 size = textureSize(picture, 0);
    int x0, nx, y0, ny;
    float xlo, xhi, xf, ylo, yhi, yf;
    Taps(vTexel.x, vScale.x, x0, nx, xlo, xhi, xf);
    Taps(vTexel.y, vScale.y, y0, ny, ylo, yhi, yf);
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int j = 0; j < ny; ++j) {
        float wy = Weight(j, y0, vScale.y, ylo, yhi, yf);
        int y = clamp(y0 + j, 0, size.y - 1);
        for (int i = 0; i < nx; ++i) {
            float w = wy * Weight(i, x0, vScale.x, xlo, xhi, xf);
            sum += w * texelFetch(picture, ivec2(clamp(x0 + i, 0, size.x - 1), y), 0);
            total += w;
        }
    }
    colour = (total > 0.0 ? sum / total : vec4(0.0)) * vTint;
}
)";

uint8_t ToByte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Straight-alpha RGBA to premultiplied, rounded as the software renderer's textures are.
uint32_t Premultiplied(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255 || a == 0) return a == 255 ? p : 0;
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul((p >> 16) & 255) << 16) | (mul((p >> 8) & 255) << 8) | mul(p & 255);
}

// The smallest box holding every pixel of the bitmap that is not fully transparent; empty (x0 ==
// x1) when there is none. A label's picture is mostly clear around its glyphs, and says where.
void InkedBox(const Bitmap& bitmap, int& x0, int& y0, int& x1, int& y1) {
    int fromX = 0, fromY = 0, toX = bitmap.width, toY = bitmap.height;
    if (bitmap.inkBox[2] > bitmap.inkBox[0] && bitmap.inkBox[3] > bitmap.inkBox[1]) {
        fromX = std::clamp(bitmap.inkBox[0], 0, bitmap.width);
        toX = std::clamp(bitmap.inkBox[2], fromX, bitmap.width);
        fromY = std::clamp(bitmap.inkBox[1], 0, bitmap.height);
        toY = std::clamp(bitmap.inkBox[3], fromY, bitmap.height);
    }
    x0 = toX;
    y0 = toY;
    x1 = y1 = 0;
    for (int y = fromY; y < toY; ++y) {
        const uint32_t* row = bitmap.pixels.data() + size_t(y) * size_t(bitmap.width);
        int first = fromX;
        while (first < toX && (row[first] >> 24) == 0) ++first;
        if (first == toX) continue;
        int last = toX;
        while ((row[last - 1] >> 24) == 0) --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    if (x1 <= x0) x0 = y0 = x1 = y1 = 0;
}

unsigned Compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetShaderInfoLog(shader, sizeof text - 1, nullptr, text);
        log::Error(std::string("webgl shader: ") + text);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Whether the quad (drawable pixels, corners bottom-left, bottom-right, top-right, top-left) is an
// upright rectangle, tested as the software rasteriser tests it, and its whole pixels.
bool Upright(const float* x, const float* y, int& x0, int& y0, int& x1, int& y1) {
    if (y[0] != y[1] || y[2] != y[3] || x[0] != x[3] || x[1] != x[2] || !(x[0] < x[1]) || !(y[3] < y[0]))
        return false;
    x0 = int(std::lround(x[0]));
    x1 = int(std::lround(x[1]));
    y0 = int(std::lround(y[3]));
    y1 = int(std::lround(y[0]));
    return true;
}

// The vertex shader with one of the fragment shaders; 0 when they do not link.
unsigned Link(GLuint vertexShader, const char* fragmentSource) {
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (!fs) return 0;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetProgramInfoLog(program, sizeof text - 1, nullptr, text);
        log::Error(std::string("webgl program: ") + text);
        glDeleteProgram(program);
        return 0;
    }
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "picture"), 0);
    return program;
}

}  // namespace

std::unique_ptr<WebGlRenderer> WebGlRenderer::Create(const char* canvasSelector, bool evenInSoftware) {
    const int probe = timberfit_webgl2_probe();
    if (probe == NO_WEBGL2) {
        log::Warning("no WebGL2 in this browser");
        return nullptr;
    }
    if (probe == SOFTWARE_WEBGL2 && !evenInSoftware) {
        log::Warning("this browser's WebGL2 has no GPU under it");
        return nullptr;
    }
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;  // the page never shows through
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;  // edges fall on pixel centres, as the software renderer's do
    attributes.premultipliedAlpha = EM_TRUE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(canvasSelector, &attributes);
    if (context <= 0) {
        log::Warning(std::string("no WebGL2 context on ") + canvasSelector);
        return nullptr;
    }
    std::unique_ptr<WebGlRenderer> renderer(new WebGlRenderer(canvasSelector, intptr_t(context)));
    if (!renderer->MakeObjects()) {
        emscripten_webgl_destroy_context(context);
        renderer->context = 0;
        return nullptr;
    }
    return renderer;
}

WebGlRenderer::WebGlRenderer(std::string selector_, intptr_t context_)
    : selector(std::move(selector_)), context(context_) {
    emscripten_webgl_make_context_current(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context));
    emscripten_set_webglcontextlost_callback(selector.c_str(), this, EM_TRUE, &WebGlRenderer::OnContextLost);
    emscripten_set_webglcontextrestored_callback(selector.c_str(), this, EM_TRUE,
                                                 &WebGlRenderer::OnContextRestored);
    RefreshViewport();
}

WebGlRenderer::~WebGlRenderer() {
    if (context <= 0) return;
    emscripten_set_webglcontextlost_callback(selector.c_str(), nullptr, EM_TRUE, nullptr);
    emscripten_set_webglcontextrestored_callback(selector.c_str(), nullptr, EM_TRUE, nullptr);
    if (!contextLost) DropObjects();
    emscripten_webgl_destroy_context(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context));
}

bool WebGlRenderer::MakeObjects() {
    const GLuint vs = Compile(GL_VERTEX_SHADER, VERTEX_SHADER);
    if (!vs) return false;
    programs[DIRECT] = Link(vs, DIRECT_SHADER);
    programs[RESAMPLE] = Link(vs, RESAMPLE_SHADER);
    glDeleteShader(vs);
    if (!programs[DIRECT] || !programs[RESAMPLE]) return false;
    for (int i : {DIRECT, RESAMPLE}) viewportLocations[i] = glGetUniformLocation(programs[i], "viewportSize");

    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    vertexCapacity = 0;
    // Two triangles a quad, the same pattern for every batch: the vertex pointers move instead.
    std::vector<uint16_t> indices;
    indices.reserve(QUADS_PER_DRAW * 6);
    for (size_t q = 0; q < QUADS_PER_DRAW; ++q) {
        for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(uint16_t(q * 4 + size_t(i)));
    }
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    for (GLuint attribute = 0; attribute < 4; ++attribute) glEnableVertexAttribArray(attribute);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // mirrored quads wind the other way
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // premultiplied over
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Bound under flat quads, so the sampler never sees no texture.
    const uint32_t white = 0xFFFFFFFFu;
    glGenTextures(1, &blank);
    glBindTexture(GL_TEXTURE_2D, blank);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    largestTexture = timberfit_gl_largest_texture();
    return true;
}

void WebGlRenderer::DropObjects() {
    for (auto& [bitmap, entry] : textures) glDeleteTextures(1, &entry.texture);
    textures.clear();
    glDeleteTextures(1, &blank);
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteBuffers(1, &indexBuffer);
    glDeleteVertexArrays(1, &vertexArray);
    for (unsigned& program : programs) glDeleteProgram(program);
    programs[DIRECT] = programs[RESAMPLE] = 0;
    vertexBuffer = indexBuffer = vertexArray = blank = 0;
}

int WebGlRenderer::OnContextLost(int, const void*, void* self) {
    auto* renderer = static_cast<WebGlRenderer*>(self);
    log::Warning("webgl context lost");
    renderer->contextLost = true;
    // The names died with the context.
    renderer->ForgetTextures();
    renderer->programs[DIRECT] = renderer->programs[RESAMPLE] = 0;
    renderer->vertexArray = renderer->vertexBuffer = renderer->indexBuffer = renderer->blank = 0;
    return EM_TRUE;  // asks the browser to give it back
}

int WebGlRenderer::OnContextRestored(int, const void*, void* self) {
    auto* renderer = static_cast<WebGlRenderer*>(self);
    emscripten_webgl_make_context_current(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(renderer->context));
    renderer->contextLost = !renderer->MakeObjects();
    renderer->Invalidate();
    log::Info(renderer->contextLost ? "webgl context not restored" : "webgl context restored");
    return EM_TRUE;
}

// The page fits the canvas; drawing follows the size it last fitted, as pointer events do.
void WebGlRenderer::OutputSize(int& w, int& h) const {
    w = CurrentPageSize().pixelWidth;
    h = CurrentPageSize().pixelHeight;
}

void WebGlRenderer::PointSize(int& w, int& h) const {
    w = CurrentPageSize().cssWidth;
    h = CurrentPageSize().cssHeight;
}

void WebGlRenderer::ForgetTextures() {
    if (!contextLost) {
        for (auto& [bitmap, entry] : textures) glDeleteTextures(1, &entry.texture);
    }
    textures.clear();
    Invalidate();
}

size_t WebGlRenderer::TextureBytes() const {
    size_t bytes = 0;
    for (const auto& [bitmap, entry] : textures) bytes += size_t(entry.width) * size_t(entry.height) * 4;
    return bytes;
}

void WebGlRenderer::DrawAndPresent(const std::vector<DrawQuad>& frame, Color clear) {
    if (contextLost) return;
    DrawFrame(frame, clear);
    EvictUnused();  // the browser shows the frame when this task ends
}

void WebGlRenderer::DrawFrame(const std::vector<DrawQuad>& quads, Color clear) {
    const int pw = viewport.pixelWidth, ph = viewport.pixelHeight;
    glViewport(0, 0, pw, ph);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(ToByte(barColor.r) / 255.0f, ToByte(barColor.g) / 255.0f, ToByte(barColor.b) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    float cx, cy, cw, ch;
    viewport.CanvasRect(cx, cy, cw, ch);
    // Whole pixels, as the software renderer clips.
    const int x0 = std::max(0, int(std::floor(cx))), y0 = std::max(0, int(std::floor(cy)));
    const int x1 = std::min(pw, int(std::ceil(cx + cw))), y1 = std::min(ph, int(std::ceil(cy + ch)));
    if (x1 <= x0 || y1 <= y0) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, ph - y1, x1 - x0, y1 - y0);  // GL counts rows from the bottom
    glClearColor(ToByte(clear.r) / 255.0f, ToByte(clear.g) / 255.0f, ToByte(clear.b) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // Gathered first, so the vertices go up in one upload; each batch is one run of one texture
    // and one program.
    batches.clear();
    vertices.clear();
    for (const DrawQuad& q : quads) {
        if (q.color.a <= 0.0f) continue;
        const CachedTexture* texture = nullptr;
        if (q.bitmap) {
            texture = TextureFor(*q.bitmap);
            if (!texture) continue;
        }
        const size_t before = vertices.size();
        AddQuad(q, texture);
        if (vertices.size() == before) continue;
        const int program = vertices.back().mode == RESAMPLED ? RESAMPLE : DIRECT;
        Batch* open = batches.empty() ? nullptr : &batches.back();
        // A flat quad ignores the texture, so it joins an open batch of its program, and a batch of
        // flat quads alone takes the next picture's.
        if (open && texture && open->texture == blank && open->program == program)
            open->texture = texture->texture;
        const bool joins = open && open->program == program &&
                           (!texture || texture->texture == open->texture) &&
                           open->count < QUADS_PER_DRAW * 4;
        if (!joins) batches.push_back({texture ? texture->texture : blank, program, before, 0});
        batches.back().count += vertices.size() - before;
    }
    drawCalls = 0;
    if (vertices.empty()) return;
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    const size_t bytes = vertices.size() * sizeof(Vertex);
    size_t from = 0, to = vertices.size();
    if (bytes > vertexCapacity) {
        vertexCapacity = std::max(bytes, vertexCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCapacity), nullptr, GL_STREAM_DRAW);
    } else {
        // Only the run that differs from what the buffer holds goes up: a frame in which a few
        // quads move sends those, not the whole screen's.
        const size_t common = std::min(vertices.size(), uploaded.size());
        while (from < common && std::memcmp(&vertices[from], &uploaded[from], sizeof(Vertex)) == 0) ++from;
        if (vertices.size() <= uploaded.size()) {
            while (to > from && std::memcmp(&vertices[to - 1], &uploaded[to - 1], sizeof(Vertex)) == 0) --to;
        }
    }
    if (to > from)
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(from * sizeof(Vertex)), GLsizeiptr((to - from) * sizeof(Vertex)),
                        vertices.data() + from);
    uploaded.swap(vertices);  // what the buffer holds now; `vertices` is made again next frame
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    int used = -1;
    unsigned bound = 0;
    // The attribute pointers stay on one vertex while the batches after it are within reach of the
    // 16-bit indices, each batch then starting its indices where its quads are: a draw call costs
    // the page one call, not five.
    size_t base = 0;
    bool pointed = false;
    for (const Batch& batch : batches) {
        if (batch.program != used) {
            used = batch.program;
            glUseProgram(programs[used]);
            glUniform2f(viewportLocations[used], float(pw), float(ph));
        }
        if (!pointed || batch.first + batch.count > base + QUADS_PER_DRAW * 4) {
            pointed = true;
            base = batch.first;
            const size_t offset = base * sizeof(Vertex);
            constexpr GLsizei stride = sizeof(Vertex);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offset + offsetof(Vertex, u)));
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offset + offsetof(Vertex, r)));
            glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offset + offsetof(Vertex, mode)));
        }
        if (batch.texture != bound) {
            bound = batch.texture;
            glBindTexture(GL_TEXTURE_2D, batch.texture);
        }
        // Four vertices and six indices a quad.
        const size_t firstIndex = (batch.first - base) / 4 * 6;
        glDrawElements(GL_TRIANGLES, GLsizei(batch.count / 4 * 6), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(firstIndex * sizeof(uint16_t)));
        ++drawCalls;
    }
}

void WebGlRenderer::AddQuad(const DrawQuad& q, const CachedTexture* texture) {
    const float scale = viewport.Scale();
    const float originX = float(viewport.pixelWidth) * 0.5f, originY = float(viewport.pixelHeight) * 0.5f;
    float x[4], y[4];
    for (int i = 0; i < 4; ++i) {
        x[i] = originX + q.corners[i].x * scale;
        y[i] = originY - q.corners[i].y * scale;
    }
    const float alpha = std::clamp(q.color.a, 0.0f, 1.0f);
    const float r = std::clamp(q.color.r, 0.0f, 1.0f) * alpha, g = std::clamp(q.color.g, 0.0f, 1.0f) * alpha,
                b = std::clamp(q.color.b, 0.0f, 1.0f) * alpha;
    // Texel coordinates of the corners; v grows downwards.
    const float w = texture ? float(texture->width) : 1.0f, h = texture ? float(texture->height) : 1.0f;
    float u[4] = {q.uvMin.x * w, q.uvMax.x * w, q.uvMax.x * w, q.uvMin.x * w};
    float v[4] = {q.uvMax.y * h, q.uvMax.y * h, q.uvMin.y * h, q.uvMin.y * h};
    float mode = texture ? NEAREST : FLAT, sx = 1, sy = 1;
    int px0, py0, px1, py1;
    if (Upright(x, y, px0, py0, px1, py1)) {
        // Whole pixels, and for a picture its whole-texel region scaled to them, as the software
        // renderer resamples a picture that stands still.
        if (px1 <= px0 || py1 <= py0) return;
        x[0] = x[3] = float(px0);
        x[1] = x[2] = float(px1);
        y[2] = y[3] = float(py0);
        y[0] = y[1] = float(py1);
        if (texture) {
            const int srcX = int(std::lround(q.uvMin.x * w)), srcY = int(std::lround(q.uvMin.y * h));
            const int srcW = int(std::lround(q.uvMax.x * w)) - srcX,
                      srcH = int(std::lround(q.uvMax.y * h)) - srcY;
            if (srcW > 0 && srcH > 0) {
                u[0] = u[3] = float(srcX);
                u[1] = u[2] = float(srcX + srcW);
                v[2] = v[3] = float(srcY);
                v[0] = v[1] = float(srcY + srcH);
                sx = float(srcW) / float(px1 - px0);
                sy = float(srcH) / float(py1 - py0);
                if (srcW == px1 - px0 && srcH == py1 - py0)
                    mode = NEAREST;
                else
                    mode = sx <= 1.0f && sy <= 1.0f ? BILINEAR : RESAMPLED;
            }
        }
    }
    for (int i = 0; i < 4; ++i) vertices.push_back({x[i], y[i], u[i], v[i], r, g, b, alpha, mode, sx, sy});
}

WebGlRenderer::CachedTexture* WebGlRenderer::TextureFor(const Bitmap& bitmap) {
    CachedTexture* entry = render::CachedTextureFor(textures, bitmap, DrawnCount(),
                                                    [&](CachedTexture& e) { return Upload(e, bitmap); });
    return entry && entry->texture ? entry : nullptr;
}

bool WebGlRenderer::Upload(CachedTexture& entry, const Bitmap& bitmap) {
    if (bitmap.width > largestTexture || bitmap.height > largestTexture) {
        if (entry.texture) glDeleteTextures(1, &entry.texture);
        entry.texture = 0;
        log::Error("texture " + std::to_string(bitmap.width) + "x" + std::to_string(bitmap.height) +
                   " is larger than WebGL allows");
        return false;
    }
    // A new texture starts clear, so only the inked box goes up; a texture drawn again at its size
    // also takes the box the last picture inked, now cleared. A label's picture goes up in a
    // fraction of its size, through a buffer kept for it.
    int inked[4];
    InkedBox(bitmap, inked[0], inked[1], inked[2], inked[3]);
    int x0 = inked[0], y0 = inked[1], x1 = inked[2], y1 = inked[3];
    const bool sameSize = entry.texture && entry.width == bitmap.width && entry.height == bitmap.height;
    if (!entry.texture) glGenTextures(1, &entry.texture);
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    if (!sameSize) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bitmap.width, bitmap.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else if (entry.inkX1 > entry.inkX0) {
        if (x1 <= x0) {
            x0 = entry.inkX0, y0 = entry.inkY0, x1 = entry.inkX1, y1 = entry.inkY1;
        } else {
            x0 = std::min(x0, entry.inkX0), y0 = std::min(y0, entry.inkY0);
            x1 = std::max(x1, entry.inkX1), y1 = std::max(y1, entry.inkY1);
        }
    }
    if (x1 > x0) {
        const int w = x1 - x0, h = y1 - y0;
        staging.resize(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y) {
            const uint32_t* from = bitmap.pixels.data() + size_t(y0 + y) * size_t(bitmap.width) + size_t(x0);
            uint32_t* to = staging.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x) to[x] = Premultiplied(from[x]);
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, staging.data());
        // A big picture's buffer is not kept: the next label's is small.
        if (staging.capacity() > STAGING_KEPT) std::vector<uint32_t>().swap(staging);
    }
    entry.inkX0 = inked[0], entry.inkY0 = inked[1], entry.inkX1 = inked[2], entry.inkY1 = inked[3];
    return true;
}

void WebGlRenderer::EvictUnused() {
    if (DrawnCount() % 60 != 0) return;
    render::EraseIdle(textures, DrawnCount(), TEXTURE_IDLE_FRAMES,
                      [](CachedTexture& entry) { glDeleteTextures(1, &entry.texture); });
}

bool WebGlRenderer::ReadPixels(std::vector<uint8_t>& rgb, int& width, int& height) {
    if (contextLost || DrawnCount() == 0) return false;
    RefreshViewport();
    // The drawing buffer is not kept once shown: drawn again, then read before this task ends.
    DrawFrame(LastFrame(), LastClear());
    width = viewport.pixelWidth;
    height = viewport.pixelHeight;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    rgb.resize(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = rgba.data() + size_t(height - 1 - y) * size_t(width) * 4;
        uint8_t* to = rgb.data() + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x) std::memcpy(to + x * 3, from + x * 4, 3);
    }
    return true;
}

bool WebGlRenderer::SaveScreenshot(const std::string& path) {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    if (!ReadPixels(rgb, width, height)) {
        log::Error("screenshot: nothing drawn yet");
        return false;
    }
    errno = 0;
    if (stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) == 0) {
        log::Error("screenshot: cannot write " + path +
                   (errno ? std::string(": ") + std::strerror(errno) : ""));
        return false;
    }
    return true;
}

}  // namespace engine::web
