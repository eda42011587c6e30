// The Windows resource script compiled by the cross windres into a .res, whose entries are then
// parsed: the icon group and its image, the manifest and the version block with its strings.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint16_t kRtIcon = 3, kRtGroupIcon = 14, kRtVersion = 16, kRtManifest = 24;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads two bytes low byte first, so FF 03 gives 0x03FF. Each byte passes through an unsigned type
// before the shift, otherwise a byte above 0x7F would be sign-extended and spoil the high half.
// at() throws past the end, so a truncated resource ends in a failed test instead of a stray read.
std::uint16_t u16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b.at(at)) |
                                    static_cast<std::uint8_t>(b.at(at + 1)) << 8);
}
// The low half comes first: 00 00 01 00 reads as 0x00010000. The high half is widened to 32
// unsigned bits before the shift, so a value of 0x8000 or more cannot overflow a signed int.
std::uint32_t u32(std::string_view b, std::size_t at) {
  return u16(b, at) | static_cast<std::uint32_t>(u16(b, at + 2)) << 16;
}
// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8. The offset counts from the start of
// the view, so a view has to start on a four-byte boundary of the format it holds.
std::size_t align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// A resource type or name: an ordinal, or a UTF-16 string.
struct Id {
  std::optional<std::uint16_t> ordinal;
  std::u16string text;
};

// Moves `at` past what it read, so two calls in a row give type and then name. A leading 0xFFFF
// says that the next word is the ordinal: FF FF 0E 00 yields 14 and advances four bytes. Anything
// else is text up to a zero unit, which is skipped too, and `ordinal` stays empty.
Id readId(std::string_view b, std::size_t& at) {
  Id id;
  if (u16(b, at) == 0xFFFF) {
    id.ordinal = u16(b, at + 2);
    at += 4;
    return id;
  }
  while (u16(b, at) != 0) {
    id.text.push_back(static_cast<char16_t>(u16(b, at)));
    at += 2;
  }
  at += 2;
  return id;
}

std::u16string readText(std::string_view b, std::size_t& at) {
  std::u16string s;
  while (u16(b, at) != 0) {
    s.push_back(static_cast<char16_t>(u16(b, at)));
    at += 2;
  }
  at += 2;
  return s;
}

struct Resource {
  Id type, name;
  std::uint16_t language = 0;
  std::string data;
};

// Walks the entries from front to back. The header size counts from the start of the entry and
// includes the two size words, so the data begins at `at + headerSize`. An entry with 32 header
// bytes and 5 data bytes at offset 0 ends at 37, and the next one begins at 40.
std::vector<Resource> parseRes(std::string_view b) {
  std::vector<Resource> out;
  std::size_t at = 0;
  // An empty file, or a tail too short for the two size words, simply ends the walk.
  while (at + 8 <= b.size()) {
    const std::uint32_t dataSize = u32(b, at), headerSize = u32(b, at + 4);
    std::size_t p = at + 8;
    Resource r;
    r.type = readId(b, p);
    r.name = readId(b, p);
    p = align4(p);
    // Type and name vary in length, so the fixed fields are reached only after padding. The
    // language follows four bytes of data version and two of memory flags.
    r.language = u16(b, p + 6);
    r.data = std::string(b.substr(at + headerSize, dataSize));
    // A type given as text has no ordinal; value_or(1) keeps such an entry, as a plain comparison
    // with a default of 0 would drop it.
    if (r.type.ordinal.value_or(1) != 0) out.push_back(std::move(r));  // skip the empty lead entry
    at = align4(at + headerSize + dataSize);
  }
  return out;
}

// One node of a version block: key, value bytes, children.
struct VersionNode {
  std::u16string key;
  std::uint16_t type = 0;
  std::string value;
  std::vector<VersionNode> children;
};

// Reads three header words (total length, value length, type), then the key, the value and the
// children, with padding between them. `at` stays an offset into the whole block through the
// recursion, because the padding is measured from the start of the block and not from the node.
VersionNode parseVersionNode(std::string_view b, std::size_t at) {
  VersionNode n;
  const std::size_t end = at + u16(b, at);
  const std::uint16_t valueLength = u16(b, at + 2);
  n.type = u16(b, at + 4);
  std::size_t p = at + 6;
  n.key = readText(b, p);
  p = align4(p);
  // A text node counts its value in UTF-16 units, a binary one in bytes: length 8 with type 1
  // takes 16 bytes, and length 52 with type 0 takes 52.
  const std::size_t valueBytes = n.type == 1 ? valueLength * 2u : valueLength;
  n.value = std::string(b.substr(p, valueBytes));
  p = align4(p + valueBytes);
  // The bound is this node's own end, not the end of the view, so the node's siblings are not
  // taken for its children. A child's length leaves out its trailing padding: one at 40 with
  // length 30 ends at 70, and the next begins at 72.
  while (p + 6 <= end) {
    n.children.push_back(parseVersionNode(b, p));
    p = align4(p + u16(b, p));
  }
  return n;
}

// The pointer leads into `n`, so `n` must outlive it. Where keys repeat, the first match wins.
const VersionNode* child(const VersionNode& n, std::u16string_view key) {
  for (const VersionNode& c : n.children)
    if (c.key == key) return &c;
  return nullptr;
}

// Stops at the first zero unit, which keeps the terminator out of comparisons with literals. An
// odd last byte is ignored.
std::u16string textValue(const VersionNode& n) {
  std::u16string s;
  for (std::size_t i = 0; i + 1 < n.value.size(); i += 2) {
    const auto c = static_cast<char16_t>(u16(n.value, i));
    if (c == 0) break;
    s.push_back(c);
  }
  return s;
}

class WindowsResources : public ::testing::Test {
 protected:
  // Runs once per process and leaves its outcome in the statics. Without a windres path it returns
  // with `ran_` false and SetUp skips the tests; a failed compilation sets `ran_` but not
  // `compiled_`, and SetUp makes the tests fail.
  static void SetUpTestSuite() {
    const std::string windres = CONTEST_WINDRES;
    if (windres.empty() || windres.ends_with("NOTFOUND")) return;
    // Debian ships the cross windres without the cross compiler, so the host's C preprocessor
    // stands in for it.
    const std::string cpp = CONTEST_CPP;
    std::ostringstream cmd;
    cmd << '"' << windres << '"';
    if (!cpp.empty() && !cpp.ends_with("NOTFOUND")) cmd << " --preprocessor=\"" << cpp << '"';
    // One output per process: CTest runs the cases of this suite in parallel processes.
    const std::string out = std::string(CONTEST_RES_OUT) + "." + std::to_string(getpid());
    cmd << " -O res -o \"" << out << "\" \"" << CONTEST_RC_FILE << '"';
    // The output is parsed only after a zero exit status, and removed in either case, so no run
    // leaves its file behind.
    compiled_ = std::system(cmd.str().c_str()) == 0;
    if (compiled_) resources_ = parseRes(readFile(out));
    std::remove(out.c_str());
    ran_ = true;
  }

  void SetUp() override {
    if (!ran_) GTEST_SKIP() << "i686-w64-mingw32-windres not installed";
    ASSERT_TRUE(compiled_) << "windres failed on " << CONTEST_RC_FILE;
  }

  // Name ordinal and name text must both match, so a lookup by text is not satisfied by a numbered
  // entry. An empty type ordinal equals no number, which rules out types given as text. The
  // pointer stays valid because `resources_` is filled before the tests and not changed
  // afterwards.
  static const Resource* find(std::uint16_t type, const Id& name) {
    for (const Resource& r : resources_)
      if (r.type.ordinal == type && r.name.ordinal == name.ordinal && r.name.text == name.text)
        return &r;
    return nullptr;
  }
  static std::vector<const Resource*> ofType(std::uint16_t type) {
    std::vector<const Resource*> out;
    for (const Resource& r : resources_)
      if (r.type.ordinal == type) out.push_back(&r);
    return out;
  }

  static inline bool ran_ = false, compiled_ = false;
  static inline std::vector<Resource> resources_;
};

TEST_F(WindowsResources, DefaultIconIsTheApplicationIconAt256x256x32) {
  const Resource* group = find(kRtGroupIcon, Id{std::nullopt, u"DEFAULT_ICON"});
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->language, 0) << "language-neutral";
  const std::string_view g = group->data;
  // A six-byte header and one 14-byte entry. The entry starts at 6, which puts its bit depth at
  // 12, its image size at 14 and the icon's ordinal at 18.
  ASSERT_EQ(g.size(), 6u + 14u);
  EXPECT_EQ(u16(g, 2), 1);  // icons
  ASSERT_EQ(u16(g, 4), 1);  // one image
  // One byte cannot hold 256, so the format writes that size as 0.
  EXPECT_EQ(static_cast<std::uint8_t>(g[6]), 0);  // 256 wide
  EXPECT_EQ(static_cast<std::uint8_t>(g[7]), 0);  // 256 high
  EXPECT_EQ(u16(g, 12), 32);
  const std::uint16_t iconId = u16(g, 18);
  const Resource* image = find(kRtIcon, Id{iconId, {}});
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(u32(g, 14), image->data.size());
  const std::string file = readFile(CONTEST_APP_ICON_FILE);
  ASSERT_GT(file.size(), 22u);
  // An entry in an .ico file ends in a four-byte file offset where the group has the ordinal,
  // hence the read at 18. The substring runs to the end of the file, so this holds only while the
  // image is the last thing in it.
  EXPECT_EQ(image->data, file.substr(u32(file, 18))) << "the image is app.ico's own";
}

TEST_F(WindowsResources, ManifestAsksForCommonControls6OnX86) {
  const Resource* manifest = find(kRtManifest, Id{1, {}});
  ASSERT_NE(manifest, nullptr);
  EXPECT_EQ(ofType(kRtManifest).size(), 1u);
  const std::string& xml = manifest->data;
  EXPECT_NE(xml.find(R"(<assemblyIdentity type="win32" name="Travena.Training.ContestConsole" version="1.0.0.0" processorArchitecture="x86"/>)"),
            std::string::npos);
  const std::size_t dep = xml.find("<dependentAssembly>");
  ASSERT_NE(dep, std::string::npos);
  const std::string_view id = std::string_view(xml).substr(dep);
  // The search starts at the dependency and stops at the first "/>", so attributes of the
  // manifest's own identity, such as its type, cannot satisfy these checks.
  for (const char* attribute :
       {R"(type="win32")", R"(name="Microsoft.Windows.Common-Controls")", R"(version="6.0.0.0")",
        R"(processorArchitecture="x86")", R"(publicKeyToken="6595b64144ccf1df")",
        R"(language="*")"})
    EXPECT_NE(id.substr(0, id.find("/>")).find(attribute), std::string_view::npos) << attribute;
}

TEST_F(WindowsResources, VersionBlockFixedPart) {
  const auto versions = ofType(kRtVersion);
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0]->name.ordinal, 1);
  EXPECT_EQ(versions[0]->language, 0x0804);
  const VersionNode root = parseVersionNode(versions[0]->data, 0);
  EXPECT_EQ(root.key, u"VS_VERSION_INFO");
  const std::string_view f = root.value;
  ASSERT_EQ(f.size(), 52u);
  EXPECT_EQ(u32(f, 0), 0xFEEF04BDu);
  // The high half is the major number and the low half the minor one: 0x00010000 is 1 and 0.
  EXPECT_EQ(u32(f, 8), 0x00010000u);   // file version 1.0
  EXPECT_EQ(u32(f, 12), 0x00000000u);  // .0.0
  EXPECT_EQ(u32(f, 16), 0x00010000u);  // product version 1.0
  EXPECT_EQ(u32(f, 20), 0x00000000u);
  EXPECT_EQ(u32(f, 24), 0u);           // flags mask
  EXPECT_EQ(u32(f, 28), 0u);           // flags
  EXPECT_EQ(u32(f, 32), 0x00000004u);  // VOS__WINDOWS32
  EXPECT_EQ(u32(f, 36), 0x00000001u);  // VFT_APP
}

TEST_F(WindowsResources, VersionBlockStringsAndTranslation) {
  const auto versions = ofType(kRtVersion);
  ASSERT_EQ(versions.size(), 1u);
  const VersionNode root = parseVersionNode(versions[0]->data, 0);
  const VersionNode* strings = child(root, u"StringFileInfo");
  ASSERT_NE(strings, nullptr);
  ASSERT_EQ(strings->children.size(), 1u);
  const VersionNode& table = strings->children[0];
  // The key joins language 0804 and code page 04B0 in hexadecimal, the same pair that the
  // Translation value must hold as two words.
  EXPECT_EQ(table.key, u"080404B0");
  std::map<std::u16string, std::u16string> values;
  // Lookups below use operator[], which yields an empty string for a missing key, so an absent
  // entry shows up as a failed comparison.
  for (const VersionNode& v : table.children) values[v.key] = textValue(v);
  const std::u16string title = u"Travena培训期间知识竞赛";
  EXPECT_EQ(values[u"FileVersion"], u"1.0.0.0");
  EXPECT_EQ(values[u"ProductVersion"], u"1.0.0.0");
  EXPECT_EQ(values[u"FileDescription"], title);
  EXPECT_EQ(values[u"ProductName"], title);
  EXPECT_EQ(values[u"Comments"], title);
  EXPECT_FALSE(values[u"CompanyName"].empty());
  EXPECT_FALSE(values[u"LegalCopyright"].empty());

  const VersionNode* var = child(root, u"VarFileInfo");
  ASSERT_NE(var, nullptr);
  const VersionNode* translation = child(*var, u"Translation");
  ASSERT_NE(translation, nullptr);
  ASSERT_EQ(translation->value.size(), 4u);
  EXPECT_EQ(u16(translation->value, 0), 0x0804);
  EXPECT_EQ(u16(translation->value, 2), 0x04B0);
}

}  // namespace
