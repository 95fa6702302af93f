/*
 * Draws the scene with OpenGL 3.3 into an offscreen RGB framebuffer of kSceneWidth × kSceneHeight,
 * then reads it back or blits it letterboxed into the window. Create compiles the shader pair and
 * builds one vertex array with streamed vertex and index buffers, the framebuffer, a white texel
 * and two samplers. Texture uploads an image's textures on first use and leaves them on the image
 * as a GlImage holder. The holder shares a TextureTrash with the device, which holds deletions
 * back between BeginScene and EndScene and stops them once the device is gone. DrawBatch and
 * SetClipRect draw and clip between BeginScene and EndScene, and PresentTo and ReadScene use the
 * finished picture.
 */
#include "media/gl_device.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "media/image.h"
#include "media/letterbox.h"

namespace zorvik {

namespace {

// Textures whose image went away while a scene was being drawn wait here
// until the scene ends. Shared with every texture holder, so that a holder
// outliving the device (and its context) knows to leave its names alone.
struct TextureTrash {
    // Cleared by the device's destructor; from then on Release and Purge make no GL calls.
    bool contextAlive = true;
    // Set by BeginScene and cleared by EndScene and by the destructor.
    bool inScene = false;
    std::vector<GLuint> pending;

    // With a dead context the names are left in place; otherwise the vector is emptied, whether
    // the names were deleted or queued.
    void Release(std::vector<GLuint>& names) {
        if (!contextAlive || names.empty()) return;
        if (inScene) {
            pending.insert(pending.end(), names.begin(), names.end());
        } else {
            glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
        }
        names.clear();
    }
    void Purge() {
        if (contextAlive && !pending.empty()) glDeleteTextures(static_cast<GLsizei>(pending.size()), pending.data());
        pending.clear();
    }
};

class GlImage : public GpuImage {
public:
    // Holding the trash by shared_ptr keeps it valid for a holder that outlives its device.
    explicit GlImage(std::shared_ptr<TextureTrash> trash) : trash(std::move(trash)) {}
    ~GlImage() override { trash->Release(textures); }

    std::shared_ptr<TextureTrash> trash;  // identifies the device that made the textures
    std::vector<GLuint> textures;         // empty when they could not be made
};

// Maps x 0..1024 to -1..1 and y 0..768 to 1..-1: scene point (512, 384) lands at the centre, and y
// 0 at the top.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 texel;
out vec4 vertexColour;
out vec2 vertexTexel;
void main() {
    // Scene pixels, y downwards, onto the framebuffer with row 0 at the top.
    gl_Position = vec4(position.x * (2.0 / 1024.0) - 1.0, 1.0 - position.y * (2.0 / 768.0), 0.0, 1.0);
    vertexColour = colour;
    vertexTexel = texel;
}
)";

// 0.5 of 255 means that only a texel whose alpha byte is 0 is discarded.
const char* const kFragmentShader = R"(#version 330 core
in vec4 vertexColour;
in vec2 vertexTexel;
uniform sampler2D picture;
uniform bool modulate;
uniform bool alphaTest;
out vec4 pixel;
void main() {
    vec4 c = texture(picture, vertexTexel);
    if (modulate) c *= vertexColour;
    // Alpha below 1 of 255 is discarded.
    if (alphaTest && c.a * 255.0 < 0.5) discard;
    pixel = c;
}
)";

// Indexes the table by one byte of a blend word: 4 gives GL_SRC_ALPHA. Indexes 11 and above give
// the caller's fallback.
GLenum BlendFactor(uint32_t index, GLenum unknown) {
    static constexpr GLenum kFactors[] = {GL_ZERO,
                                          GL_ONE,
                                          GL_SRC_COLOR,
                                          GL_ONE_MINUS_SRC_COLOR,
                                          GL_SRC_ALPHA,
                                          GL_ONE_MINUS_SRC_ALPHA,
                                          GL_DST_ALPHA,
                                          GL_ONE_MINUS_DST_ALPHA,
                                          GL_DST_COLOR,
                                          GL_ONE_MINUS_DST_COLOR,
                                          GL_SRC_ALPHA_SATURATE};
    return index < std::size(kFactors) ? kFactors[index] : unknown;
}

// Indexes 5 and above fall back to addition.
GLenum BlendOperation(uint32_t index) {
    static constexpr GLenum kOperations[] = {GL_FUNC_ADD, GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_SUBTRACT, GL_MIN, GL_MAX};
    return index < std::size(kOperations) ? kOperations[index] : GL_FUNC_ADD;
}

// Returns 0 on failure, with the compile log in error and the shader object already freed.
GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// An image's pixels as its alpha level keeps them: a one-bit mask keeps only
// alpha at least 128, as fully opaque.
std::vector<uint32_t> MaskPixels(const uint32_t* pixels, size_t count) {
    std::vector<uint32_t> out(pixels, pixels + count);
    // Only the alpha byte changes: 0x80112233 becomes 0xFF112233 and 0x7F112233 becomes
    // 0x00112233.
    for (uint32_t& p : out) p = (p & 0x00FFFFFFu) | (p >> 24 >= 128 ? 0xFF000000u : 0);
    return out;
}

}  // namespace

// Every GL name the device owns; trash is the only part shared with texture holders.
struct GlDevice::Objects {
    std::shared_ptr<TextureTrash> trash = std::make_shared<TextureTrash>();
    GLuint program = 0, vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    GLuint framebuffer = 0, colourBuffer = 0;
    GLuint white = 0;
    GLuint nearest = 0, linear = 0;
    // Uniform locations, looked up once in Init.
    GLint modulate = -1, alphaTest = -1;
    GLint maxTextureSize = 0;
    // ApplyBlend's cache of the last blend word it set; false until the first batch.
    bool blendKnown = false;
    uint32_t blendFx = 0;
};

GlDevice::GlDevice() : gl_(std::make_unique<Objects>()) {}

std::unique_ptr<GlDevice> GlDevice::Create(std::string& error) {
    std::unique_ptr<GlDevice> device(new GlDevice());
    // On failure the half-built device is destroyed here, and its destructor frees whatever names
    // Init had created.
    if (!device->Init(error)) return nullptr;
    return device;
}

bool GlDevice::Init(std::string& error) {
    Objects& g = *gl_;
    // libepoxy reports the version times ten, so 33 is 3.3.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is not available";
        return false;
    }
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
    // The fragment shader is compiled only after the vertex shader succeeds, so error keeps the
    // first failure.
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, kFragmentShader, error) : 0;
    if (!vs || !fs) return false;
    g.program = glCreateProgram();
    glAttachShader(g.program, vs);
    glAttachShader(g.program, fs);
    glLinkProgram(g.program);
    // The shaders are only flagged for deletion while attached; they go with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(g.program, GL_LINK_STATUS, &linked);
    if (!linked) {
        error = "shader program does not link";
        return false;
    }
    glUseProgram(g.program);
    // Texture unit 0, the unit DrawBatch activates.
    glUniform1i(glGetUniformLocation(g.program, "picture"), 0);
    g.modulate = glGetUniformLocation(g.program, "modulate");
    g.alphaTest = glGetUniformLocation(g.program, "alphaTest");
    // Read here for Texture's size check.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &g.maxTextureSize);

    glGenVertexArrays(1, &g.vertexArray);
    glBindVertexArray(g.vertexArray);
    glGenBuffers(1, &g.vertexBuffer);
    glGenBuffers(1, &g.indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
    // The element-array binding is stored in the vertex array, which DrawBatch's index upload
    // relies on.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);
    const GLsizei stride = sizeof(CanvasVertex);
    glEnableVertexAttribArray(0);
    // Locations 0, 1 and 2 match the layout of the vertex shader's inputs.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(CanvasVertex, x)));
    // A colour word's bytes in memory are red, green, blue, alpha.
    glEnableVertexAttribArray(1);
    // Normalised bytes reach the shader as 0..1.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(CanvasVertex, colour)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(CanvasVertex, u)));

    glGenFramebuffers(1, &g.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, g.framebuffer);
    glGenRenderbuffers(1, &g.colourBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, g.colourBuffer);
    // RGB8 has no alpha channel, so blend factors on destination alpha see 1.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, kSceneWidth, kSceneHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.colourBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the offscreen framebuffer is not complete";
        return false;
    }

    // Untextured primitives sample one white texel.
    const uint32_t white = 0xFFFFFFFFu;
    glGenTextures(1, &g.white);
    glBindTexture(GL_TEXTURE_2D, g.white);
    // With GL_BGRA and GL_UNSIGNED_INT_8_8_8_8_REV an A8R8G8B8 word in host order uploads as is.
    // The same applies to the image textures.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
    // A single level keeps the texture complete without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

    glGenSamplers(1, &g.nearest);
    glGenSamplers(1, &g.linear);
    // DrawBatch picks one of these per batch; wrapping repeats outside 0..1.
    for (auto [sampler, filter] : {std::pair{g.nearest, GL_NEAREST}, std::pair{g.linear, GL_LINEAR}}) {
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }

    glViewport(0, 0, kSceneWidth, kSceneHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    // Scissoring stays on from here, and SetClipRect only moves the box.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kSceneWidth, kSceneHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // One error check covers all of the setup above.
    if (glGetError() != GL_NO_ERROR) {
        error = "OpenGL reported an error while setting up";
        return false;
    }
    return true;
}

GlDevice::~GlDevice() {
    Objects& g = *gl_;
    // Pending textures are deleted while the context still lives; only then are holders told to
    // leave their names alone.
    g.trash->inScene = false;
    g.trash->Purge();
    // Texture holders that outlive the device leave their names alone: the
    // context owns them and goes with the device's user.
    g.trash->contextAlive = false;
    glDeleteSamplers(1, &g.nearest);
    glDeleteSamplers(1, &g.linear);
    glDeleteTextures(1, &g.white);
    glDeleteRenderbuffers(1, &g.colourBuffer);
    glDeleteFramebuffers(1, &g.framebuffer);
    glDeleteBuffers(1, &g.vertexBuffer);
    glDeleteBuffers(1, &g.indexBuffer);
    glDeleteVertexArrays(1, &g.vertexArray);
    glDeleteProgram(g.program);
}

uint32_t GlDevice::Texture(const TAsphyreImage& image, int index) {
    Objects& g = *gl_;
    auto* held = dynamic_cast<GlImage*>(image.gpu.get());
    // A holder made by another device (a different trash) is replaced by a fresh upload.
    if (!held || held->trash != g.trash) {
        // Errors left over from earlier calls are drained, so the check after the loop sees only
        // this upload.
        while (glGetError() != GL_NO_ERROR) {
        }
        auto made = std::make_unique<GlImage>(g.trash);
        const int w = image.TextureWidth(), h = image.TextureHeight();
        // An image that does not fit is not retried later: its empty holder is kept, and every
        // index then gives 0.
        const bool fits = w > 0 && h > 0 && w <= g.maxTextureSize && h <= g.maxTextureSize;
        for (int i = 0; fits && i < image.TextureCount(); ++i) {
            const uint32_t* pixels = image.TexturePixels(i);
            if (!pixels) break;
            std::vector<uint32_t> masked;
            if (image.AlphaLevel == TAlphaLevel::alMask) {
                // Counted in size_t so w × h cannot overflow int.
                masked = MaskPixels(pixels, static_cast<size_t>(w) * h);
                pixels = masked.data();
            }
            GLuint name = 0;
            glGenTextures(1, &name);
            made->textures.push_back(name);
            glBindTexture(GL_TEXTURE_2D, name);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            // No alpha: opaque; alpha only: white with that alpha.
            if (image.AlphaLevel == TAlphaLevel::alNone) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
            if (image.AlphaLevel == TAlphaLevel::alExclusive)
                for (GLenum channel : {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B})
                    glTexParameteri(GL_TEXTURE_2D, channel, GL_ONE);
        }
        // All or nothing: a GL error or a short count, from missing pixels, releases every texture
        // made so far.
        if (glGetError() != GL_NO_ERROR || static_cast<int>(made->textures.size()) != image.TextureCount())
            g.trash->Release(made->textures);
        held = made.get();
        // Replacing an older holder runs its destructor, which releases through that holder's own
        // trash.
        image.gpu = std::move(made);
    }
    // Texture name 0 stands for no texture for an out-of-range index or an empty holder.
    if (index < 0 || index >= static_cast<int>(held->textures.size())) return 0;
    return held->textures[static_cast<size_t>(index)];
}

void GlDevice::ApplyBlend(uint32_t drawFx) {
    Objects& g = *gl_;
    if (g.blendKnown && g.blendFx == drawFx) return;
    g.blendKnown = true;
    g.blendFx = drawFx;
    if (IsOpaqueCopy(drawFx)) {
        glDisable(GL_BLEND);
        glUniform1i(g.alphaTest, 0);
        return;
    }
    glEnable(GL_BLEND);
    glUniform1i(g.alphaTest, 1);
    // Byte 0 of drawFx is the source factor (unknown gives ONE), byte 1 the destination factor
    // (unknown gives ZERO) and byte 2 the operation. 0x000504 is source alpha, one minus source
    // alpha, add.
    glBlendFunc(BlendFactor(drawFx & 0xFF, GL_ONE), BlendFactor(drawFx >> 8 & 0xFF, GL_ZERO));
    glBlendEquation(BlendOperation(drawFx >> 16 & 0xFF));
}

void GlDevice::DrawBatch(const DrawState& state, const std::vector<CanvasVertex>& vertices,
                         const std::vector<uint16_t>& indices) {
    Objects& g = *gl_;
    // The program and vertex array are bound again each batch, so state left by other calls does
    // not matter.
    glUseProgram(g.program);
    glBindVertexArray(g.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
    // Both buffers are refilled whole for every batch as stream data.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(CanvasVertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STREAM_DRAW);
    ApplyBlend(state.drawFx);
    // An untextured batch always modulates, so the white texel times the vertex colour gives the
    // vertex colour. A textured batch modulates only with kModulateBit set.
    glUniform1i(g.modulate, !state.textured || (state.drawFx & kModulateBit) != 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, state.textured ? state.texture : g.white);
    glBindSampler(0, state.linear ? g.linear : g.nearest);
    // 16-bit indices can address at most 65536 vertices per batch.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
}

void GlDevice::SetClipRect(const ClipRect& rect) {
    // Scene y runs down and GL y runs up. With kSceneHeight 768, top 100 and bottom 300 give a box
    // from GL row 468, 200 rows high, which is scene rows 100 to 299.
    glScissor(rect.left, kSceneHeight - rect.bottom, rect.right - rect.left, rect.bottom - rect.top);
}

void GlDevice::BeginScene(bool clear) {
    Objects& g = *gl_;
    glBindFramebuffer(GL_FRAMEBUFFER, g.framebuffer);
    glViewport(0, 0, kSceneWidth, kSceneHeight);
    // From now on Release queues names instead of deleting them.
    g.trash->inScene = true;
    if (clear) {
        // The whole picture, whatever the clip rectangle.
        GLint box[4];
        // The clip box is saved so the clear can cover the whole scene and the box can then be
        // restored.
        glGetIntegerv(GL_SCISSOR_BOX, box);
        glScissor(0, 0, kSceneWidth, kSceneHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(box[0], box[1], box[2], box[3]);
    }
}

void GlDevice::EndScene() {
    gl_->trash->inScene = false;
    // The deletions held back since BeginScene happen here.
    gl_->trash->Purge();
}

std::vector<uint8_t> GlDevice::ReadScene() const {
    std::vector<uint8_t> rows(size_t{kSceneWidth} * kSceneHeight * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_->framebuffer);
    // Rows are packed without padding, matching the size of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSceneWidth, kSceneHeight, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    // GL rows run from the bottom.
    const size_t stride = size_t{kSceneWidth} * 3;
    // Rows are swapped in pairs from both ends, and an odd middle row stays where it is.
    for (size_t top = 0, bottom = kSceneHeight - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rows.begin() + top * stride, rows.begin() + (top + 1) * stride, rows.begin() + bottom * stride);
    return rows;
}

void GlDevice::PresentTo(int drawableWidth, int drawableHeight) {
    Objects& g = *gl_;
    const ViewRect view = Letterbox(drawableWidth, drawableHeight);
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // Scissoring is turned off so the clear reaches the whole window, including the bars around
    // the picture.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.framebuffer);
    // The window's rows run from the bottom.
    const int bottom = drawableHeight - (view.y + view.height);
    // Linear filtering smooths the scaling from scene size to the view's size.
    glBlitFramebuffer(0, 0, kSceneWidth, kSceneHeight, view.x, bottom, view.x + view.width, bottom + view.height,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glEnable(GL_SCISSOR_TEST);
    glScissor(box[0], box[1], box[2], box[3]);
    // The offscreen target, the scene viewport and the saved clip box are restored, so drawing
    // after presenting goes back into the scene.
    glBindFramebuffer(GL_FRAMEBUFFER, g.framebuffer);
    glViewport(0, 0, kSceneWidth, kSceneHeight);
}

}  // namespace zorvik
