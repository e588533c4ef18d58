/*
 * Pins the fonts of a test program in two steps around the creation of the Qt application.
 * chooseTestFonts picks a family from the environment, checks the installed files and points
 * fontconfig at a generated configuration. applyTestFonts then sets the size and confirms that Qt
 * really resolved to that family. The two share g_chosen, so they must run in that order, and
 * every failure ends the process through refuse.
 */
#include "support/main/TestFonts.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace olbrix::test {
namespace {

// The folder serves twice: joined with both file names for the installation check, and as a font
// directory in the configuration.
struct TestFamily {
    std::string_view sans;
    std::string_view mono;
    std::string_view folder;
    std::string_view sansFile;
    std::string_view monoFile;
    std::string_view package;
};

// DejaVu is Debian's default desktop font and one of the widest; Liberation is a narrower metric
// twin of the common office fonts. Both stay offered whichever is chosen, for the glyphs one lacks.
constexpr TestFamily kFamilies[] = {
    { "DejaVu Sans", "DejaVu Sans Mono", "/usr/share/fonts/truetype/dejavu", "DejaVuSans.ttf",
        "DejaVuSansMono.ttf", "fonts-dejavu-core" },
    { "Liberation Sans", "Liberation Mono", "/usr/share/fonts/truetype/liberation2",
        "LiberationSans-Regular.ttf", "LiberationMono-Regular.ttf", "fonts-liberation2" },
};

// Points into kFamilies; null until chooseTestFonts sets it, and applyTestFonts dereferences it
// unchecked.
const TestFamily* g_chosen = nullptr;

// _Exit runs no exit handlers or static destructors and need not flush streams, hence the explicit
// flush before it.
[[noreturn]] void refuse(const std::string& why)
{
    std::fprintf(stderr, "test fonts: %s\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// An unset or empty variable selects the first family. Otherwise the name must equal a sans name
// exactly, so "dejavu sans" is refused with the list "DejaVu Sans, Liberation Sans".
const TestFamily& chosenFamily()
{
    const char* asked = std::getenv("OLBRIX_TEST_FONT");
    const std::string_view name = asked && *asked ? asked : kFamilies[0].sans;
    for (const auto& family : kFamilies) {
        if (family.sans == name)
            return family;
    }
    std::string known;
    for (const auto& family : kFamilies)
        known += (known.empty() ? "" : ", ") + std::string(family.sans);
    refuse("OLBRIX_TEST_FONT=\"" + std::string(name) + "\" is none of the test fonts (" + known + ")");
}

void requireInstalled(const TestFamily& family)
{
    for (const auto file : { family.sansFile, family.monoFile }) {
        const std::filesystem::path path = std::filesystem::path(family.folder) / file;
        if (!std::filesystem::is_regular_file(path))
            refuse("\"" + std::string(family.sans) + "\" is missing (" + path.string()
                + "): install the Debian package " + std::string(family.package)
                + " (scripts/setup.sh does)");
    }
}

std::string alias(std::string_view generic, std::string_view preferred)
{
    // With a strong binding fontconfig ranks the family ahead of language matching; a weak one
    // would come after it.
    return "  <alias binding=\"strong\"><family>" + std::string(generic) + "</family><prefer><family>"
        + std::string(preferred) + "</family></prefer></alias>\n";
}

// Lists the folders of both families but prefers only the chosen one, through the aliases and the
// final fallback. The cache directory lies in the run's folder too, so no cache is shared with the
// user's fontconfig.
std::string configuration(const TestFamily& chosen, const std::filesystem::path& cache)
{
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                       "<fontconfig>\n";
    for (const auto& family : kFamilies)
        text += "  <dir>" + std::string(family.folder) + "</dir>\n";
    text += "  <cachedir>" + cache.string() + "</cachedir>\n";
    for (const auto generic : { "sans-serif", "Sans Serif", "sans", "serif", "Serif", "system-ui" })
        text += alias(generic, chosen.sans);
    for (const auto generic : { "monospace", "Monospace", "mono" })
        text += alias(generic, chosen.mono);
    // Rendered as Debian's desktop renders by default: grey anti-aliasing, slight hinting.
    text += "  <match target=\"pattern\">\n"
            "    <edit name=\"antialias\" mode=\"assign\"><bool>true</bool></edit>\n"
            "    <edit name=\"hinting\" mode=\"assign\"><bool>true</bool></edit>\n"
            "    <edit name=\"hintstyle\" mode=\"assign\"><const>hintslight</const></edit>\n"
            "    <edit name=\"lcdfilter\" mode=\"assign\"><const>lcddefault</const></edit>\n"
            "  </match>\n";
    // A family nobody installed falls back to the chosen one, not to whichever file comes first.
    text += "  <match target=\"pattern\"><edit name=\"family\" mode=\"append_last\"><string>"
        + std::string(chosen.sans) + "</string></edit></match>\n";
    return text + "</fontconfig>\n";
}

} // namespace

void chooseTestFonts(const std::filesystem::path& folder)
{
    g_chosen = &chosenFamily();
    // Both families must be present, not just the chosen one, because the configuration offers
    // both.
    for (const auto& family : kFamilies)
        requireInstalled(family);
    std::filesystem::create_directories(folder / "fontconfig-cache");
    const std::filesystem::path file = folder / "fonts.conf";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // FONTCONFIG_FILE names it.
    std::ofstream(file) << configuration(*g_chosen, folder / "fontconfig-cache");
    setenv("FONTCONFIG_FILE", file.c_str(), 1);
    // An inherited value could otherwise lead fontconfig to another configuration directory.
    unsetenv("FONTCONFIG_PATH");
}

void applyTestFonts()
{
    QFont font = QApplication::font();
    if (const char* points = std::getenv("OLBRIX_TEST_FONT_POINTS"); points && *points) {
        // atof gives 0 for text that doesn't start with a number, so "abc" is refused just like
        // "0" or "-3", while "10.5" sets 10.5 points.
        const double size = std::atof(points);
        if (size <= 0)
            refuse("OLBRIX_TEST_FONT_POINTS=\"" + std::string(points) + "\" is no point size");
        font.setPointSizeF(size);
        QApplication::setFont(font);
    }
    // QFontInfo reports the font that was matched, not the one requested, so a silent substitution
    // shows up here.
    const QString family = QFontInfo(font).family();
    if (family != QString::fromUtf8(g_chosen->sans.data(), qsizetype(g_chosen->sans.size())))
        refuse("the toolkit renders with \"" + family.toStdString() + "\", not \""
            + std::string(g_chosen->sans) + "\": is " + std::string(g_chosen->package) + " installed?");
}

} // namespace olbrix::test
