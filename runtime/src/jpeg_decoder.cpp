// JPEG from memory through libjpeg's decompression interface, baseline and progressive.
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "qt_runtime.h"

namespace rt::detail {

namespace {

// Turns a JPEG held in memory into a 32-bit RGB QImage, one scanline at a time. DecodeJpeg hands
// the bytes to Decode, and a stream that cannot be decoded gives the caller a null image. libjpeg
// reports fatal errors through a callback that must not return, so OnError jumps back to the
// setjmp point in Decode, which releases the decompressor and the row buffer.
struct ErrorManager {
    // Must stay the first member, since OnError casts the pointer to it back to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(errors->jump, 1);
}

void OnMessage(j_common_ptr, int) {}  // warnings of damaged files say nothing

// Kept apart from any object with a destructor, since longjmp skips destructors.
bool Decode(const unsigned char* data, unsigned long size, QImage* out) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    // Volatile because it changes after setjmp; otherwise its value would be indeterminate after
    // the jump and delete[] could get a stale pointer.
    unsigned char* volatile row = nullptr;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        delete[] row;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // libjpeg has no conversion from these two to RGB.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Set after the header is read, which fills in the defaults, and before decompression starts;
    // greyscale then also comes out as three components.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    if (info.output_components != 3 || width <= 0 || height <= 0 || width > 32768 ||
        height > 32768) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    row = new unsigned char[static_cast<size_t>(width) * 3];
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const unsigned char* px = row + static_cast<size_t>(x) * 3;
            line[x] = qRgb(px[0], px[1], px[2]);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    delete[] row;
    *out = std::move(image);
    return true;
}

}  // namespace

QImage DecodeJpeg(std::string_view bytes) {
    if (bytes.size() < 4) return {};
    QImage image;
    if (!Decode(reinterpret_cast<const unsigned char*>(bytes.data()),
                static_cast<unsigned long>(bytes.size()), &image)) {
        return {};
    }
    return image;
}

}  // namespace rt::detail
