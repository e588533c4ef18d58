/*
 * Compares the writer's compact and indented output byte for byte, covering number formats,
 * escaping and nesting.
 */
#include "core/JsonWriter.h"

#include <QJsonArray>
#include <gtest/gtest.h>
#include <limits>

using namespace olbrix;

TEST(JsonWriter, NumbersAndNesting)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the expected text shows that
    // integers do not pass through one. NaN has no JSON form and becomes null.
    const std::pair<QJsonValue, const char*> numbers[] = {
        { 1.5, "1.5" },
        { 2.0, "2" },
        { -0.25, "-0.25" },
        { 1765500000.123, "1765500000.123" },
        { QJsonValue(static_cast<qint64>(9007199254740993LL)), "9007199254740993" },
        { QJsonValue(std::numeric_limits<qint64>::min()), "-9223372036854775808" },
        { 0.1, "0.1" },
        { 1e300, "1e+300" },
        { std::numeric_limits<double>::quiet_NaN(), "null" },
    };
    for (const auto& [value, text] : numbers)
        EXPECT_EQ(JsonWriter::compact(QJsonObject { { QStringLiteral("n"), value } }),
            QByteArray("{\"n\":") + text + "}")
            << text;

    // QJsonObject keeps its keys sorted, so "a/" comes out before "b" although it is inserted
    // second.
    const QJsonObject nested { { QStringLiteral("b"), QJsonArray { 1, QJsonObject {}, QJsonArray {}, true } },
        { QStringLiteral("a/"), QJsonValue::Null } };
    EXPECT_EQ(JsonWriter::compact(nested), QByteArray(R"({"a\/":null,"b":[1,{},[],true]})"));
    EXPECT_EQ(JsonWriter::pretty(nested),
        QByteArray("{\n  \"a\\/\" : null,\n  \"b\" : [\n    1,\n    {},\n    [],\n    true\n  ]\n}"));
    EXPECT_EQ(JsonWriter::pretty(QJsonObject {}), QByteArray("{}"));
}
