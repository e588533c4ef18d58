// The checks the picture tests rest on find what they must.
#include "ui/PictureChecks.h"

#include <QApplication>
#include <QPushButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace olbrix::test {
namespace {

// Lays out one window by hand with a narrowed label, an elided one, an overlapping pair and a
// label running over the edge, beside widgets that are in order, then compares what cutTexts,
// overlaps and shownTexts report. Most sizes come from size hints, so labels fit or fail to fit by
// design rather than by the font.
TEST(PictureChecks, FindCutTextsOverlapsAndWhatShows)
{
    QWidget root;
    root.resize(400, 200);
    auto* whole = new QLabel(QStringLiteral("Speakers"), &root);
    whole->setGeometry(QRect(QPoint(0, 0), whole->sizeHint()));
    auto* narrow = new QLabel(QStringLiteral("USB Audio Interface"), &root);
    // Half the hinted width at full height: only the width falls short.
    narrow->setGeometry(0, 40, narrow->sizeHint().width() / 2, narrow->sizeHint().height());
    auto* elided = new ElidedLabel(&root);
    elided->setFullText(QStringLiteral("Main mix \u00B7 2 sources"));
    elided->setGeometry(0, 80, 30, 20);
    auto* button = new QPushButton(QStringLiteral("Remove from Mix"), &root);
    button->setGeometry(200, 0, button->sizeHint().width(), button->sizeHint().height());
    auto* over = new QLabel(QStringLiteral("Over"), &root);
    over->setGeometry(210, 5, over->sizeHint().width(), over->sizeHint().height());
    auto* frame = new QWidget(&root); // a decoration over everything, clicks pass through
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame->setGeometry(root.rect());
    auto* outside = new QLabel(QStringLiteral("Out"), &root);
    // The root is 400 by 200, so from 390,190 only 10 by 10 pixels of this label lie inside it,
    // though the label itself has its full size.
    outside->setGeometry(390, 190, outside->sizeHint().width(), outside->sizeHint().height());
    root.show();
    QApplication::processEvents();

    const auto cut = cutTexts(&root);
    const auto found = [](const std::vector<std::string>& lines, const char* text) {
        return std::count_if(lines.begin(), lines.end(),
            [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(found(cut, "\"Speakers\""), 0);
    EXPECT_EQ(found(cut, "\"USB Audio Interface\""), 1);
    EXPECT_EQ(found(cut, "elides"), 1);
    EXPECT_EQ(found(cut, "\"Remove from Mix\""), 0);
    EXPECT_EQ(found(cut, "\"Out\" at 390,190"), 1);
    EXPECT_EQ(found(cut, "lies outside its parent"), 1);

    const auto overlapping = overlaps(&root);
    // The single pair is the button from 200,0 and the label placed on it at 210,5. The frame
    // covers the whole root yet must add no pair.
    EXPECT_EQ(overlapping.size(), 1u);
    EXPECT_EQ(found(overlapping, "\"Remove from Mix\""), 1);
    EXPECT_EQ(found(overlapping, "\"Over\""), 1);

    // Cut, elided and covered texts still count as shown, the elided one in full, in the order the
    // widgets were created.
    EXPECT_EQ(shownTexts(&root),
        (QStringList { "Speakers", "USB Audio Interface", "Main mix \u00B7 2 sources", "Remove from Mix",
            "Over", "Out" }));
}

} // namespace
} // namespace olbrix::test
