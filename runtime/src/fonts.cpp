// Fonts: the face, pixel height, weight and italic of a definition, with faces that are not
// installed mapped to installed CJK faces so that Chinese captions render properly.
#include <QApplication>
#include <QFontDatabase>
#include <algorithm>
#include <map>

#include "qt_runtime.h"

namespace rt::detail {

namespace {

const QStringList& InstalledFamilies() {
    static const QStringList families = QFontDatabase::families();
    return families;
}

bool Installed(const QString& face) {
    return InstalledFamilies().contains(face, Qt::CaseInsensitive);
}

// Stand-ins, best first, for faces of the systems the windows were designed on.
const std::map<QString, QStringList>& StandIns() {
    static const std::map<QString, QStringList> table = {
        {QStringLiteral("微软雅黑"),
         {"Microsoft YaHei", "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC",
          "Source Han Sans SC"}},
        {QStringLiteral("华文中宋"),
         {"STZhongsong", "Noto Serif CJK SC", "Noto Serif SC", "Source Han Serif SC",
          "AR PL UMing CN", "WenQuanYi Micro Hei"}},
        {QStringLiteral("宋体"), {"SimSun", "Noto Serif CJK SC", "AR PL UMing CN"}},
        {QStringLiteral("黑体"), {"SimHei", "WenQuanYi Micro Hei", "Noto Sans CJK SC"}},
    };
    return table;
}

const QStringList& CjkFallbacks() {
    static const QStringList fallbacks = {"WenQuanYi Micro Hei", "Noto Sans CJK SC"};
    return fallbacks;
}

}  // namespace

QString MapFace(const QString& face) {
    if (face.isEmpty() || Installed(face)) return face;
    const auto found = StandIns().find(face);
    if (found != StandIns().end()) {
        for (const QString& candidate : found->second) {
            if (Installed(candidate)) return candidate;
        }
    }
    for (const QString& candidate : CjkFallbacks()) {
        if (Installed(candidate)) return candidate;
    }
    return face;  // left to the toolkit's own substitution
}

QFont MakeFont(const Font& font) {
    QFont f = QApplication::font();
    if (!font.face.empty()) {
        const QString family = MapFace(ToQString(font.face));
        QStringList families{family};
        for (const QString& fallback : CjkFallbacks()) {
            if (fallback != family) families << fallback;
        }
        f.setFamilies(families);
    }
    if (font.pixelHeight > 0) f.setPixelSize(font.pixelHeight);
    if (font.weight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
    f.setItalic(font.italic);
    f.setUnderline(false);
    f.setStrikeOut(false);
    f.setStyleStrategy(QFont::PreferQuality);
    return f;
}

}  // namespace rt::detail
