#pragma once

#include <QLocale>

namespace olbrix::test {

// Makes `locale` the default while it lives and puts back the one before, however the test ends:
// the default locale is the whole process's, and the next test must not read this one's. Main
// thread.
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    // Another locale from now on, still put back at the end.
    void set(const QLocale& locale) const { QLocale::setDefault(locale); }

private:
    QLocale m_previous;
};

} // namespace olbrix::test
