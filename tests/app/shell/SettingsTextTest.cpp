/*
 * Tests SettingsText::fault from both sides. Text that a real QSettings writes from a map of
 * sample values must come back without a fault, and hand-written text with oversized, foreign or
 * malformed values must come back with the exact message. The accepted text is produced at run
 * time in a temporary folder, so it is Qt's own notation and not a copy of it. The refused texts
 * run from one table, and a small well-formed list at the end shows that a stored variant as such
 * is no fault.
 */
#include "app/shell/SettingsText.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

// What Qt itself writes for these values.
QByteArray writtenByQt(const QVariantMap& values)
{
    // The folder goes with everything in it when the function returns, so the bytes are read out
    // before that.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("OLBRIX.conf"));
    {
        // QSettings may hold values back until it is destroyed. The inner scope ends its life
        // before the file is opened below; without it the read could find no file or only part of
        // one.
        QSettings settings(path, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    QFile file(path);
    // A file that can't be opened gives an empty array, which the caller asserts against.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SettingsText, WhatQtWritesOfTheValuesOlbrixStoresReads)
{
    // The mix of types makes Qt use its different notations: plain text, quoted and escaped text,
    // nested maps and number lists as @Variant, bytes as @ByteArray, and a doubled sign for text
    // that begins with @.
    const QVariantMap values {
        { QStringLiteral("ui.style"), QStringLiteral("strips") },
        { QStringLiteral("midi.enabled"), true },
        { QStringLiteral("capture.permission.observed-status"), QStringLiteral("authorized") },
        { QStringLiteral("canvas.node.symbols"),
            QVariantMap { { QStringLiteral("main"), QStringLiteral("slider.vertical.3") },
                { QStringLiteral("send.1"), QStringLiteral("music.note") },
                { QStringLiteral("app.4711"), QStringLiteral("star.fill") } } },
        { QStringLiteral("canvas.node.photos"),
            QVariantMap {
                { QStringLiteral("main"), QStringLiteral("/home/ünï/Pictures/\"quoted\", \\ 0.png") } } },
        { QStringLiteral("text"), QStringLiteral(" lead, \"quoted\" \\ tail \u00e9\U0001F3B9 \t\n ") },
        { QStringLiteral("list"),
            QStringList { QStringLiteral("a,b"), QString(), QStringLiteral("@Variant(") } },
        { QStringLiteral("numbers"), QVariantList { 1, 2.5, qint64(1) << 40, QStringLiteral("x") } },
        { QStringLiteral("bytes"), QByteArray("\0\x01\xff", 3) },
        { QStringLiteral("at"), QStringLiteral("@starts with at") },
    };
    const QByteArray written = writtenByQt(values);
    // Nothing written would leave nothing to find fault with, and the next check could then pass
    // without testing a thing.
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(SettingsText::fault(written), std::nullopt) << written.toStdString();
}

// The first one made Qt ask for 128 GiB at every start, to reserve four thousand million items.
TEST(SettingsText, AValueQtWouldDecodeOnTrustIsRefusedWithWhereItStands)
{
    const QString kind
        = QStringLiteral("holds, at line 2, a stored value of a kind or size OLBRIX never writes");
    // Backslashes are doubled so that the escapes themselves stand in the settings text. In the
    // first row the last four bytes, 0xfffffff0, are the claimed count, 4,294,967,280. The nested
    // row goes two lists past kMaximumDepth, and the last row is over kMaximumBytes by its 12
    // leading characters and its line end.
    const struct {
        const char* what;
        QByteArray text;
        QString fault;
    } refused[] = {
        { "a list claiming 4 thousand million items",
            "[General]\nx=@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xf0)\n", kind },
        { "a text list claiming as many", "[General]\nx=@Variant(\\0\\0\\0\\v\\xff\\xff\\xff\\xf0)\n", kind },
        { "a map claiming as many", "[General]\nx=@Variant(\\0\\0\\0\\b\\x7f\\xff\\xff\\xff)\n", kind },
        { "a text longer than its value", "[General]\nx=@Variant(\\0\\0\\0\\n\\x7f\\xff\\xff\\xf0\\0a)\n",
            kind },
        { "an image", "[General]\nx=@Variant(\\0\\0\\0\\x46\\0\\0\\0\\0)\n", kind },
        { "a type named by the file", "[General]\nx=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5QFont)\n", kind },
        { "an escaped at sign", "[General]\nx=\\x40Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xf0)\n", kind },
        { "a quote inside the word", "[General]\nx=@Var\"iant(\\0\\0\\0\\t\\xff\\xff\\xff\\xf0)\"\n", kind },
        { "a variant after a comma", "[General]\nx=a, @Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xf0)\n", kind },
        { "lists nested too deep",
            "[General]\nx=@Variant("
                + QByteArray("\\0\\0\\0\\t\\0\\0\\0\\x1").repeated(SettingsText::kMaximumDepth + 2)
                + "\\0\\0\\0\\x1\\x1)\n",
            kind },
        { "a date", "[General]\nx=@DateTime(\\0\\0\\0\\x10)\n",
            QStringLiteral("holds, at line 2, a stored date, which OLBRIX never writes") },
        { "an escape Qt never writes", "[General]\nx=a\\qb\n",
            QStringLiteral("holds, at line 2, an escape Qt's settings never write") },
        { "an octal escape", "[General]\nx=@Variant(\\012)\n",
            QStringLiteral("holds, at line 2, an escape Qt's settings never write") },
        { "a line continued", "[General]\nx=a\\\n",
            QStringLiteral("holds, at line 2, an escape Qt's settings never write") },
        { "more than a megabyte", "[General]\nx=" + QByteArray(SettingsText::kMaximumBytes, 'a') + "\n",
            QStringLiteral("is larger than 1 MiB") },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SettingsText::fault(c.text), c.fault);
    }
    // The counterpart to the first refused row: the same list type, but the count is 2 and two
    // entries really follow, each a four-byte type and one byte of value.
    EXPECT_EQ(SettingsText::fault(
                  "[General]\nx=@Variant(\\0\\0\\0\\t\\0\\0\\0\\x2\\0\\0\\0\\x1\\x1\\0\\0\\0\\x1\\0)\n"),
        std::nullopt)
        << "a list of two true-or-false values";
}

} // namespace
} // namespace olbrix
