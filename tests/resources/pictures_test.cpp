// The pictures as compiled into the program: container format, pixel size and depth from the
// bytes themselves, then decoded by libjpeg (the backgrounds) and Qt's readers (the rest).
#include "contest_resources_embedded.h"

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Reads through at(), so an offset past the end throws std::out_of_range and fails the test
// instead of reading stray memory. The uint8_t casts matter where char is signed: 0x89 would
// otherwise widen to 0xFFFFFF89 and spoil the result. Bytes 10 00 give 16.
std::uint32_t le16(std::string_view b, std::size_t at) {
  return static_cast<std::uint8_t>(b.at(at)) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b.at(at + 1))) << 8;
}
std::uint32_t le32(std::string_view b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }
std::uint32_t be16(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b.at(at))) << 8 | static_cast<std::uint8_t>(b.at(at + 1));
}
// Shifts the earlier bytes up by eight for each new one, so 00 00 01 00 gives 256.
std::uint32_t be32(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<std::uint8_t>(b.at(at + i));
  return v;
}

// A failed decode gives a null image with size 0x0, so callers assert the size before they read
// pixels.
QImage decodeWithQt(std::string_view bytes, const char* format) {
  return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()),
                          format);
}

// --- JPEG ------------------------------------------------------------------------------

struct JpegFacts {
  // Set last, after the whole picture has been read. While it is false, the fields below may hold
  // defaults or only what was known before the error.
  bool decoded = false;
  bool progressive = false;
  bool jfif = false;
  int width = 0, height = 0, components = 0;
  J_COLOR_SPACE colourSpace = JCS_UNKNOWN;
  // libjpeg counts recoverable damage here and goes on decoding, so a picture can be decoded and
  // still have warnings; the tests check both.
  long warnings = 0;
  std::vector<int> frameMarkers;  // SOFn markers in file order
};

// Walks the segment headers from just behind the two-byte start marker up to the first scan.
// Repeated frame markers are kept, so comparing with a one-element vector also proves that there
// is only one frame before that scan.
std::vector<int> frameMarkers(std::string_view b) {
  std::vector<int> found;
  std::size_t i = 2;
  while (i + 4 <= b.size() && static_cast<std::uint8_t>(b[i]) == 0xFF) {
    const int marker = static_cast<std::uint8_t>(b[i + 1]);
    if (marker == 0xDA) break;  // start of scan: entropy-coded data follows
    // C4, C8 and CC lie inside the range but do not start a frame: they are Huffman tables, a
    // reserved code and arithmetic coding conditions.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      found.push_back(marker);
    // The length counts its own two bytes but not the marker's two: FF E0 00 10 moves i on by 18.
    // Even a length of zero advances i, so the walk ends.
    i += 2 + be16(b, i + 2);
  }
  return found;
}

// mgr must stay the first member: libjpeg hands back only a pointer to it, and error_exit casts
// that to JpegError to reach the jump buffer.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// Full decode through libjpeg's memory source, as the runtime does it; a fatal error jumps back
// here instead of exiting the test.
JpegFacts decodeJpeg(std::string_view bytes) {
  // Everything written between setjmp and a possible longjmp lives behind a pointer, so its
  // value survives the jump.
  const auto state = std::make_unique<std::pair<JpegFacts, std::vector<JSAMPLE>>>();
  JpegFacts& facts = state->first;
  std::vector<JSAMPLE>& row = state->second;
  // Done before the decode, so the markers are known even when libjpeg gives up.
  facts.frameMarkers = frameMarkers(bytes);
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  // Must precede jpeg_create_decompress, which keeps this pointer while it clears the rest of the
  // struct.
  cinfo.err = jpeg_std_error(&err.mgr);
  // Silences the text only; warnings are still counted in num_warnings.
  err.mgr.output_message = [](j_common_ptr) {};
  // libjpeg requires that error_exit does not return. longjmp runs no destructors, so the block
  // under setjmp must not create locals that need one.
  err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
  jpeg_create_decompress(&cinfo);
  if (setjmp(err.jump) == 0) {
    // The source keeps a pointer to the bytes and does not copy them, so they must outlive the
    // decode.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    facts.progressive = cinfo.progressive_mode != 0;
    facts.jfif = cinfo.saw_JFIF_marker != 0;
    facts.components = cinfo.num_components;
    facts.colourSpace = cinfo.jpeg_color_space;
    jpeg_start_decompress(&cinfo);
    // The output sizes are set by jpeg_start_decompress, so the buffer cannot be sized earlier. A
    // row of 1000 pixels with 3 components takes 3000 samples.
    row.resize(static_cast<std::size_t>(cinfo.output_width) * static_cast<std::size_t>(cinfo.output_components));
    // Each read advances output_scanline and overwrites the same row. The pixels are not needed,
    // but damage in the image data shows up only when they are read, and jpeg_finish_decompress
    // treats unread lines as an error.
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW rows[1] = {row.data()};
      jpeg_read_scanlines(&cinfo, rows, 1);
    }
    facts.width = static_cast<int>(cinfo.output_width);
    facts.height = static_cast<int>(cinfo.output_height);
    jpeg_finish_decompress(&cinfo);
    facts.decoded = true;
  }
  // Reached after success and after a jump alike, so the warnings are reported and libjpeg's
  // memory is freed in both cases.
  facts.warnings = err.mgr.num_warnings;
  jpeg_destroy_decompress(&cinfo);
  // facts is a reference into state, so without the move the vector inside would be copied.
  return std::move(facts);
}

TEST(Backgrounds, MainWindowIsProgressiveThreeComponent1000x750) {
  const JpegFacts f = decodeJpeg(resources::main_background_jpg);
  ASSERT_TRUE(f.decoded);
  EXPECT_EQ(f.warnings, 0);
  EXPECT_TRUE(f.progressive);
  // 0xC2 is the progressive frame marker.
  EXPECT_EQ(f.frameMarkers, std::vector<int>{0xC2});
  EXPECT_EQ(f.width, 1000);
  EXPECT_EQ(f.height, 750);
  EXPECT_EQ(f.components, 3);
  EXPECT_EQ(f.colourSpace, JCS_YCbCr);
  EXPECT_GE(resources::main_background_jpg.size(), 100u * 1024);
  EXPECT_LE(resources::main_background_jpg.size(), 200u * 1024);
}

TEST(Backgrounds, WelcomeWindowIsBaselineJfifThreeComponent1366x768) {
  const JpegFacts f = decodeJpeg(resources::welcome_background_jpg);
  ASSERT_TRUE(f.decoded);
  EXPECT_EQ(f.warnings, 0);
  EXPECT_FALSE(f.progressive);
  EXPECT_TRUE(f.jfif);
  // Stricter than the progressive flag: 0xC1, extended sequential, is not progressive either, but
  // only 0xC0 is baseline.
  EXPECT_EQ(f.frameMarkers, std::vector<int>{0xC0});
  EXPECT_EQ(f.width, 1366);
  EXPECT_EQ(f.height, 768);
  EXPECT_EQ(f.components, 3);
  EXPECT_EQ(f.colourSpace, JCS_YCbCr);
}

// The text areas must stay calm: little variation where black question text sits, and a dark
// band under the white unit. Sampled in file pixels (the window stretches the picture).
TEST(Backgrounds, MainWindowTextAreasStayCalm) {
  const QImage img = decodeWithQt(resources::main_background_jpg, "JPEG");
  // The sample points below are fixed, so a picture of another size would be probed in the wrong
  // places or outside its edges.
  ASSERT_EQ(img.size(), QSize(1000, 750));
  auto luma = [&](int x, int y) { return qGray(img.pixel(x, y)); };
  // Question and answer panel: client 117..970 x 140..464 -> file 115..953 x 150..497.
  int lo = 255, hi = 0;
  // The steps of 7 and 11 give 50 rows of 76 samples, enough to find broad changes without
  // visiting every pixel.
  for (int y = 150; y < 497; y += 7)
    for (int x = 120; x < 950; x += 11) {
      lo = std::min(lo, luma(x, y));
      hi = std::max(hi, luma(x, y));
    }
  EXPECT_GE(lo, 200) << "panel too dark for black text";
  // Relative to the darkest sample: with lo at 210, hi may reach 250.
  EXPECT_LE(hi - lo, 40) << "panel too busy";
  // Unit band under white text: client 198..334 x 41..89 -> file 194..328 x 44..95.
  for (int y = 46; y < 95; y += 6)
    for (int x = 196; x < 328; x += 9) EXPECT_LE(luma(x, y), 60) << x << "," << y;
}

// --- Button pictures ---------------------------------------------------------------------

// The block sequence after the header: GIF87a knows no extension blocks.
std::string gifBlocks(std::string_view b) {
  // Skips the 6-byte signature and the 7-byte screen descriptor.
  std::size_t i = 13;
  const auto flags = static_cast<std::uint8_t>(b.at(10));
  // The top bit announces a global colour table of 2^(n+1) entries of 3 bytes, n being the low
  // three bits: n = 3 gives 16 colours, 48 bytes.
  if (flags & 0x80) i += 3u << ((flags & 7) + 1);
  std::string seq;
  while (i < b.size()) {
    const auto kind = static_cast<std::uint8_t>(b[i]);
    if (!seq.empty()) seq += ',';
    // Ends at the first trailer; bytes behind it are not examined.
    if (kind == 0x3B) return seq + "trailer";
    if (kind == 0x21) {
      seq += "extension";
      // Steps over the introducer and the label, which leaves i at the first length byte of the
      // data sub-blocks, where the image branch ends too.
      i += 2;
    } else if (kind == 0x2C) {
      seq += "image";
      // The last byte of the 10-byte image descriptor tells whether a local colour table follows,
      // sized by the same rule as the global one.
      const auto local = static_cast<std::uint8_t>(b.at(i + 9));
      i += 10;
      if (local & 0x80) i += 3u << ((local & 7) + 1);
      ++i;  // LZW minimum code size
    } else {
      return seq + "garbage";
    }
    while (i < b.size() && b[i] != 0) i += 1u + static_cast<std::uint8_t>(b[i]);
    ++i;  // block terminator
  }
  // Data that runs out inside an image gives "imagetruncated", without a comma, as the comma is
  // added only when another block begins.
  return seq + "truncated";
}

// Owns nothing: bytes is a view of the embedded data, so copies are cheap.
struct Picture {
  const char* name;
  std::string_view bytes;
  const char* format;
};

const Picture kIcoButtons[] = {
    {"shared", resources::button_shared_ico, "ICO"}, {"next", resources::button_next_ico, "ICO"},
    {"resume", resources::button_resume_ico, "ICO"}, {"pause", resources::button_pause_ico, "ICO"},
    {"draw", resources::button_draw_ico, "ICO"},
};
const Picture kGifButtons[] = {
    {"stop_draw", resources::button_stop_draw_gif, "GIF"},
    {"continue_answer", resources::button_continue_answer_gif, "GIF"},
};

TEST(ButtonPictures, IcoFilesHoldOne16x16PalettedBitmap) {
  for (const Picture& p : kIcoButtons) {
    SCOPED_TRACE(p.name);
    const std::string_view b = p.bytes;
    // The 6-byte header, one 16-byte directory entry and the 40-byte bitmap header; the fixed
    // offsets below rely on them.
    ASSERT_GE(b.size(), 22u + 40u);
    EXPECT_EQ(le16(b, 0), 0u);  // reserved
    EXPECT_EQ(le16(b, 2), 1u);  // icon, not cursor
    EXPECT_EQ(le16(b, 4), 1u);  // one image
    EXPECT_EQ(static_cast<std::uint8_t>(b[6]), 16);
    EXPECT_EQ(static_cast<std::uint8_t>(b[7]), 16);
    EXPECT_EQ(le16(b, 12), 8u);  // bits per pixel in the directory
    const std::uint32_t size = le32(b, 14), offset = le32(b, 18);
    // The one image must end exactly where the file ends, with nothing behind it. This also keeps
    // offset within range for substr.
    ASSERT_EQ(std::size_t{offset} + size, b.size());
    const std::string_view dib = b.substr(offset);
    // An icon entry may hold a PNG instead of a bitmap, and the header checks below would then
    // make no sense.
    EXPECT_NE(dib.substr(0, 4), "\x89PNG");
    EXPECT_EQ(le32(dib, 0), 40u);  // BITMAPINFOHEADER
    EXPECT_EQ(le32(dib, 4), 16u);
    EXPECT_EQ(le32(dib, 8), 32u);  // colour rows plus mask rows
    EXPECT_EQ(le16(dib, 14), 8u);
    EXPECT_EQ(le32(dib, 16), 0u);  // uncompressed
    // Header, 256 palette entries of 4 bytes, 256 one-byte pixels, and 16 mask rows of 2 bytes
    // padded to 4: 40 + 1024 + 256 + 64 = 1384.
    EXPECT_EQ(size, 40u + 256 * 4 + 16 * 16 + 16 * 4);
  }
}

TEST(ButtonPictures, GifFilesAre87a16x16WithoutExtensions) {
  for (const Picture& p : kGifButtons) {
    SCOPED_TRACE(p.name);
    const std::string_view b = p.bytes;
    ASSERT_GE(b.size(), 13u);
    EXPECT_EQ(b.substr(0, 6), "GIF87a");
    EXPECT_EQ(le16(b, 6), 16u);
    EXPECT_EQ(le16(b, 8), 16u);
    // GIF marks a transparent colour in an extension block, so with none the transparency must
    // come from elsewhere.
    EXPECT_EQ(gifBlocks(b), "image,trailer");
  }
}

// Each picture decodes to 16x16 through Qt, has a pictogram on a plain background whose colour
// is the top-left pixel (drawn transparent), and the seven are all different.
TEST(ButtonPictures, DecodeToDistinctPictogramsOnTheTopLeftColour) {
  // Runs parallel to all: a failed ASSERT leaves the test, so decoded[i] belongs to all[i] in the
  // comparison at the end.
  std::vector<QImage> decoded;
  std::vector<Picture> all(std::begin(kIcoButtons), std::end(kIcoButtons));
  all.insert(all.end(), std::begin(kGifButtons), std::end(kGifButtons));
  for (const Picture& p : all) {
    SCOPED_TRACE(p.name);
    QImage img = decodeWithQt(p.bytes, p.format);
    ASSERT_FALSE(img.isNull());
    ASSERT_EQ(img.size(), QSize(16, 16));
    // One common format lets the comparison at the end look at colours, not at differing palettes
    // or depths.
    img = img.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = img.pixel(0, 0);
    EXPECT_EQ(qAlpha(key), 255);
    int keyed = 0, border = 0, borderKeyed = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool isKey = img.pixel(x, y) == key;
        keyed += isKey;
        // The outer ring has 4 * 16 - 4 = 60 pixels, so at least 30 of them must have the key
        // colour.
        if (x == 0 || y == 0 || x == 15 || y == 15) {
          ++border;
          borderKeyed += isKey;
        }
      }
    // Together with the next check this keeps the key colour between 40 and 226 of the 256 pixels.
    EXPECT_GE(256 - keyed, 30) << "pictogram too small";
    EXPECT_GE(keyed, 40) << "no room for the transparent background";
    EXPECT_GE(borderKeyed * 2, border) << "background should surround the pictogram";
    decoded.push_back(img);
  }
  // Compares each pair once: 21 comparisons for seven pictures.
  for (std::size_t i = 0; i < decoded.size(); ++i)
    for (std::size_t j = i + 1; j < decoded.size(); ++j)
      EXPECT_NE(decoded[i], decoded[j]) << all[i].name << " vs " << all[j].name;
}

// --- Application icon ----------------------------------------------------------------------

TEST(ApplicationIcon, OneEntryOf256x256At32BitsAsPng) {
  const std::string_view b = resources::app_ico;
  // The PNG part needs 33 bytes: its 8-byte signature and the 25-byte IHDR chunk, which is length,
  // type, 13 data bytes and checksum.
  ASSERT_GE(b.size(), 22u + 33u);
  EXPECT_EQ(le16(b, 0), 0u);
  EXPECT_EQ(le16(b, 2), 1u);
  EXPECT_EQ(le16(b, 4), 1u);
  EXPECT_EQ(static_cast<std::uint8_t>(b[6]), 0);  // 0 means 256
  EXPECT_EQ(static_cast<std::uint8_t>(b[7]), 0);
  EXPECT_EQ(le16(b, 10), 1u);  // planes
  EXPECT_EQ(le16(b, 12), 32u);
  const std::uint32_t size = le32(b, 14), offset = le32(b, 18);
  ASSERT_EQ(std::size_t{offset} + size, b.size());
  const std::string_view png = b.substr(offset);
  ASSERT_EQ(png.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  // The IHDR data starts at 16, behind signature, length and type: width, then height at 20, both
  // big-endian, unlike the icon's own fields.
  EXPECT_EQ(be32(png, 16), 256u);
  EXPECT_EQ(be32(png, 20), 256u);
  EXPECT_EQ(static_cast<std::uint8_t>(png[24]), 8);  // bits per channel
  EXPECT_EQ(static_cast<std::uint8_t>(png[25]), 6);  // RGBA

  // Decodes the whole icon file, not just png, so the directory entry is exercised as well.
  const QImage img = decodeWithQt(b, "ICO");
  ASSERT_EQ(img.size(), QSize(256, 256));
  EXPECT_TRUE(img.hasAlphaChannel());
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << "rounded corner should be transparent";
  EXPECT_EQ(qAlpha(img.pixel(128, 128)), 255);
}

}  // namespace
