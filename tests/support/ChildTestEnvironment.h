#pragma once

#include <QProcessEnvironment>

namespace olbrix::test {

// The environment for this test program started again as a child to run named tests: without the
// shard of the parent's run, which would leave the child only its share of the tests it names.
inline QProcessEnvironment childTestEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    environment.remove(QStringLiteral("GTEST_SHARD_STATUS_FILE"));
    return environment;
}

} // namespace olbrix::test
