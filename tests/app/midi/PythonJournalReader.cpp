/*
 * Checks a journal file by running python3 on it and turning its answer into JournalLine values.
 * The embedded script validates the records and prints one JSON array of rows, which the C++ side
 * then unpacks by position.
 */
#include "PythonJournalReader.h"

#include "support/ChildProgram.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace olbrix::test {

namespace {

// The piece after the last line feed is empty and is dropped by [:-1]: "a\nb\n" gives a and b.
// sys.exit with a string writes it to standard error and exits with status 1, which is how a
// complaint reaches the caller.
const char* const kReader = R"PY(
import json, os, sys
path = sys.argv[1]
if not os.path.exists(path):
    print("[]"); sys.exit(0)
data = open(path, "rb").read()
if data and not data.endswith(b"\n"):
    sys.exit("last line has no line feed")
out = []
for number, raw in enumerate(data.split(b"\n")[:-1], 1):
    try:
        rec = json.loads(raw.decode("utf-8"))
        ev = rec["event"]; ad = ev["address"]
        if sorted(rec) != ["at", "event"] or sorted(ev) != ["address", "kind", "number", "value"]:
            raise ValueError("unexpected keys")
        out.append([rec["at"], ad["bank"], ad["channel"], ev["kind"], ev["number"], ev["value"]])
    except Exception as e:
        sys.exit("line %d: %r: %s" % (number, raw[:80], e))
print(json.dumps(out))
)PY";

} // namespace

std::optional<std::vector<JournalLine>> readJournalWithPython(const QString& path, QString* error)
{
    QProcess python;
    python.start(QStringLiteral("python3"), { QStringLiteral("-c"), QString::fromUtf8(kReader), path });
    if (!waitForChildProgram(python) || python.exitStatus() != QProcess::NormalExit
        || python.exitCode() != 0) {
        *error = QString::fromUtf8(python.readAllStandardError()) + python.errorString();
        return std::nullopt;
    }
    std::vector<JournalLine> lines;
    for (const auto& item : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        const auto row = item.toArray();
        // The order of the columns must match out.append in the script: at, bank, channel, kind,
        // number, value.
        lines.push_back({ row[0].toDouble(), row[1].toInt(), row[2].toInt(), row[3].toString(),
            row[4].toInt(), row[5].toInt() });
    }
    return lines;
}

} // namespace olbrix::test
