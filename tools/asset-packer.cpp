// asset-packer: renders the game's SVG pictures and packs them into sprite sheets.
//
//   asset-packer MANIFEST SOURCE_DIR OUTPUT_DIR
//
// MANIFEST lists one picture a line: "name target width height source [effect]".
//  - target "loose" writes the picture on its own as OUTPUT_DIR/name (.png or .jpg by the name);
//    any other target is a sheet written as OUTPUT_DIR/iphone/<target>.png + .plist.
//  - width × height is the picture's size in pixels; the SVG must declare the same size, so a
//    picture is never stretched by accident.
//  - effect "pressed" draws the source darkened and slightly inset: the pressed look of a button
//    whose normal picture is the same source.
// Blank lines and lines whose first non-blank character is '#' are ignored.
//
// The sheet plist is the XML property list of format 3 that common sprite-sheet packers write.
// Frames are not trimmed or rotated. The output depends only on the inputs (sorted packing, no
// time stamps), so two runs give identical files. Exit status 0 on success, 1 with one line on
// stderr otherwise.

#include <SDL_image.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr int SHEET_WIDTH = 1024;
// Transparent pixels around every frame so that filtering a scaled frame never picks up its
// neighbour.
constexpr int PADDING = 2;
constexpr double PRESSED_SCALE = 0.94;
// Pressed darkening: coloured areas keep PRESSED_DARKEN of their brightness, white ones nearly
// all of it, so a button's face goes darker while its white icon stays readable.
constexpr double PRESSED_DARKEN = 0.74;
constexpr double PRESSED_WHITE_KEEP = 0.94;
constexpr int JPEG_QUALITY = 90;

struct Picture
{
    std::string name;
    std::string target;
    int width = 0;
    int height = 0;
    std::string source;
    std::string effect;
    int x = 0;
    int y = 0;
};

bool fail(const std::string& message)
{
    std::fprintf(stderr, "asset-packer: %s\n", message.c_str());
    return false;
}

bool readManifest(const std::string& path, std::vector<Picture>& pictures)
{
    std::ifstream in(path);
    if (!in)
    {
        return fail("cannot read manifest " + path);
    }
    std::string line;
    int lineNumber = 0;
    std::map<std::string, int> seen;
    while (std::getline(in, line))
    {
        ++lineNumber;
        std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
        {
            continue;
        }
        std::istringstream fields(line);
        Picture picture;
        if (!(fields >> picture.name >> picture.target >> picture.width >> picture.height >> picture.source) ||
            picture.width <= 0 || picture.height <= 0 || picture.width > SHEET_WIDTH - 2 * PADDING)
        {
            return fail(path + ":" + std::to_string(lineNumber) + ": expected name target width height source");
        }
        fields >> picture.effect;
        if (!picture.effect.empty() && picture.effect != "pressed")
        {
            return fail(path + ":" + std::to_string(lineNumber) + ": unknown effect " + picture.effect);
        }
        if (!seen.emplace(picture.name, lineNumber).second)
        {
            return fail(path + ":" + std::to_string(lineNumber) + ": " + picture.name + " listed twice");
        }
        pictures.push_back(picture);
    }
    return true;
}

// Darkens a premultiplied ARGB surface in place by how coloured each pixel is (see PRESSED_DARKEN).
void darkenPressed(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < cairo_image_surface_get_height(surface); ++row)
    {
        auto* pixels = reinterpret_cast<std::uint32_t*>(data + row * stride);
        for (int col = 0; col < cairo_image_surface_get_width(surface); ++col)
        {
            std::uint32_t argb = pixels[col];
            std::uint32_t alpha = argb >> 24;
            if (alpha == 0)
            {
                continue;
            }
            std::uint32_t r = (argb >> 16) & 0xFFu;
            std::uint32_t g = (argb >> 8) & 0xFFu;
            std::uint32_t b = argb & 0xFFu;
            double whiteness = static_cast<double>(std::min({r, g, b})) / alpha;
            double keep = PRESSED_DARKEN + (PRESSED_WHITE_KEEP - PRESSED_DARKEN) * whiteness * whiteness;
            auto scale = [keep](std::uint32_t c) { return static_cast<std::uint32_t>(std::lround(c * keep)); };
            pixels[col] = (alpha << 24) | (scale(r) << 16) | (scale(g) << 8) | scale(b);
        }
    }
    cairo_surface_mark_dirty(surface);
}

// Draws one SVG into the rectangle (x, y, width, height) of the context, after checking that the
// SVG declares exactly that size.
bool renderSvg(cairo_t* cr, const std::string& path, const Picture& picture, double x, double y)
{
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &error);
    if (handle == nullptr)
    {
        std::string message = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        return fail(path + ": " + message);
    }
    gdouble svgWidth = 0.0;
    gdouble svgHeight = 0.0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &svgWidth, &svgHeight) ||
        std::lround(svgWidth) != picture.width || std::lround(svgHeight) != picture.height)
    {
        g_object_unref(handle);
        return fail(path + " is " + std::to_string(std::lround(svgWidth)) + "x" + std::to_string(std::lround(svgHeight)) +
                    ", the manifest says " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                    " for " + picture.name);
    }
    RsvgRectangle viewport{x, y, static_cast<double>(picture.width), static_cast<double>(picture.height)};
    cairo_save(cr);
    cairo_rectangle(cr, x, y, picture.width, picture.height);
    cairo_clip(cr);
    bool ok = true;
    if (picture.effect == "pressed")
    {
        // Rendered on its own surface so the darkening touches the picture only, not what lies
        // under it in the sheet.
        cairo_surface_t* own = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
        cairo_t* ownCr = cairo_create(own);
        double inset = (1.0 - PRESSED_SCALE) / 2.0;
        RsvgRectangle smaller{inset * picture.width, inset * picture.height, picture.width * PRESSED_SCALE,
                              picture.height * PRESSED_SCALE};
        ok = rsvg_handle_render_document(handle, ownCr, &smaller, &error);
        cairo_destroy(ownCr);
        darkenPressed(own);
        cairo_set_source_surface(cr, own, x, y);
        cairo_paint(cr);
        cairo_surface_destroy(own);
    }
    else
    {
        ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    }
    cairo_restore(cr);
    g_object_unref(handle);
    if (!ok)
    {
        std::string message = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        return fail(path + ": " + message);
    }
    return true;
}

// Shelf packing, tallest first; ties broken by name so the layout never depends on the manifest's
// order of equal pictures or on the platform's sort.
int packSheet(std::vector<Picture*>& frames)
{
    std::sort(frames.begin(), frames.end(), [](const Picture* a, const Picture* b) {
        if (a->height != b->height)
        {
            return a->height > b->height;
        }
        if (a->width != b->width)
        {
            return a->width > b->width;
        }
        return a->name < b->name;
    });
    int x = PADDING;
    int y = PADDING;
    int shelfHeight = 0;
    for (Picture* frame : frames)
    {
        if (x + frame->width + PADDING > SHEET_WIDTH)
        {
            x = PADDING;
            y += shelfHeight + PADDING;
            shelfHeight = 0;
        }
        frame->x = x;
        frame->y = y;
        x += frame->width + PADDING;
        shelfHeight = std::max(shelfHeight, frame->height);
    }
    int height = y + shelfHeight + PADDING;
    // Keep the height a multiple of 4: some texture uploads want aligned rows and sizes.
    return (height + 3) / 4 * 4;
}

std::string sizeText(int w, int h)
{
    return "{" + std::to_string(w) + "," + std::to_string(h) + "}";
}

bool writePlist(const std::string& path, const std::string& textureName, int width, int height,
                std::vector<Picture*> frames)
{
    std::sort(frames.begin(), frames.end(), [](const Picture* a, const Picture* b) { return a->name < b->name; });
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<plist version=\"1.0\">\n"
        << "<dict>\n"
        << "    <key>frames</key>\n"
        << "    <dict>\n";
    for (const Picture* frame : frames)
    {
        std::string size = sizeText(frame->width, frame->height);
        out << "        <key>" << frame->name << "</key>\n"
            << "        <dict>\n"
            << "            <key>aliases</key>\n"
            << "            <array/>\n"
            << "            <key>spriteOffset</key>\n"
            << "            <string>{0,0}</string>\n"
            << "            <key>spriteSize</key>\n"
            << "            <string>" << size << "</string>\n"
            << "            <key>spriteSourceSize</key>\n"
            << "            <string>" << size << "</string>\n"
            << "            <key>textureRect</key>\n"
            << "            <string>{" << sizeText(frame->x, frame->y) << "," << size << "}</string>\n"
            << "            <key>textureRotated</key>\n"
            << "            <false/>\n"
            << "        </dict>\n";
    }
    out << "    </dict>\n"
        << "    <key>metadata</key>\n"
        << "    <dict>\n"
        << "        <key>format</key>\n"
        << "        <integer>3</integer>\n"
        << "        <key>pixelFormat</key>\n"
        << "        <string>RGBA8888</string>\n"
        << "        <key>premultiplyAlpha</key>\n"
        << "        <false/>\n"
        << "        <key>realTextureFileName</key>\n"
        << "        <string>" << textureName << "</string>\n"
        << "        <key>size</key>\n"
        << "        <string>" << sizeText(width, height) << "</string>\n"
        << "        <key>textureFileName</key>\n"
        << "        <string>" << textureName << "</string>\n"
        << "    </dict>\n"
        << "</dict>\n"
        << "</plist>\n";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush())
    {
        return fail("cannot write " + path);
    }
    return true;
}

bool writePng(cairo_surface_t* surface, const std::string& path)
{
    cairo_surface_flush(surface);
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
    {
        return fail("cannot write " + path);
    }
    return true;
}

// JPEG has no alpha: the picture is drawn over white first (its SVG should be opaque anyway).
bool writeJpeg(cairo_surface_t* surface, const std::string& path)
{
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    if (rgb == nullptr)
    {
        return fail(std::string("cannot make a surface: ") + SDL_GetError());
    }
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < height; ++row)
    {
        const auto* src = reinterpret_cast<const std::uint32_t*>(data + row * stride);
        auto* dst = static_cast<unsigned char*>(rgb->pixels) + row * rgb->pitch;
        for (int col = 0; col < width; ++col)
        {
            std::uint32_t argb = src[col];
            unsigned alpha = argb >> 24;
            // Premultiplied colour over white: c + (255 - a).
            dst[col * 3 + 0] = static_cast<unsigned char>(((argb >> 16) & 0xFFu) + 255u - alpha);
            dst[col * 3 + 1] = static_cast<unsigned char>(((argb >> 8) & 0xFFu) + 255u - alpha);
            dst[col * 3 + 2] = static_cast<unsigned char>((argb & 0xFFu) + 255u - alpha);
        }
    }
    bool ok = IMG_SaveJPG(rgb, path.c_str(), JPEG_QUALITY) == 0;
    SDL_FreeSurface(rgb);
    if (!ok)
    {
        return fail("cannot write " + path + ": " + IMG_GetError());
    }
    return true;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool writeLoose(const Picture& picture, const std::string& sourceDir, const std::string& outputDir)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
    cairo_t* cr = cairo_create(surface);
    bool ok = renderSvg(cr, sourceDir + "/" + picture.source, picture, 0.0, 0.0);
    cairo_destroy(cr);
    std::string path = outputDir + "/" + picture.name;
    if (ok)
    {
        if (endsWith(picture.name, ".jpg"))
        {
            ok = writeJpeg(surface, path);
        }
        else if (endsWith(picture.name, ".png"))
        {
            ok = writePng(surface, path);
        }
        else
        {
            ok = fail(picture.name + ": a loose picture must end in .png or .jpg");
        }
    }
    cairo_surface_destroy(surface);
    return ok;
}

bool writeSheet(const std::string& target, std::vector<Picture*> frames, const std::string& sourceDir,
                const std::string& outputDir)
{
    int height = packSheet(frames);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SHEET_WIDTH, height);
    cairo_t* cr = cairo_create(surface);
    bool ok = true;
    for (const Picture* frame : frames)
    {
        if (!renderSvg(cr, sourceDir + "/" + frame->source, *frame, frame->x, frame->y))
        {
            ok = false;
            break;
        }
    }
    cairo_destroy(cr);
    std::string base = outputDir + "/iphone/" + target;
    ok = ok && writePng(surface, base + ".png");
    cairo_surface_destroy(surface);
    return ok && writePlist(base + ".plist", target + ".png", SHEET_WIDTH, height, frames);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: asset-packer MANIFEST SOURCE_DIR OUTPUT_DIR\n");
        return 1;
    }
    std::string manifest = argv[1];
    std::string sourceDir = argv[2];
    std::string outputDir = argv[3];

    std::vector<Picture> pictures;
    if (!readManifest(manifest, pictures))
    {
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(outputDir + "/iphone", ec);
    if (ec)
    {
        fail("cannot create " + outputDir + "/iphone: " + ec.message());
        return 1;
    }

    std::map<std::string, std::vector<Picture*>> sheets;
    for (Picture& picture : pictures)
    {
        if (picture.target == "loose")
        {
            if (!writeLoose(picture, sourceDir, outputDir))
            {
                return 1;
            }
        }
        else
        {
            sheets[picture.target].push_back(&picture);
        }
    }
    for (auto& [target, frames] : sheets)
    {
        if (!writeSheet(target, frames, sourceDir, outputDir))
        {
            return 1;
        }
    }
    return 0;
}
