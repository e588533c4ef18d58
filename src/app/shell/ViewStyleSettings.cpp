/*
 * Reads and writes the styles through a QSettings made for each call, with no copy kept here. The
 * signals go out after the write, so an observer that reads back gets the new value.
 */
#include "app/shell/ViewStyleSettings.h"

#include <QSettings>

namespace olbrix {

namespace {

ViewStyle stored(const char* key, ViewStyle fallback)
{
    return viewStyleFromRawValue(QSettings().value(key).toString()).value_or(fallback);
}

} // namespace

ViewStyleSettings::ViewStyleSettings(QObject* parent)
    : QObject(parent)
{
}

ViewStyle ViewStyleSettings::currentStyle() const
{
    return stored(kStyleKey, kDefaultStyle);
}

void ViewStyleSettings::setCurrentStyle(ViewStyle style)
{
    // Must come before the write, or the two would compare equal and nobody be told.
    const ViewStyle before = currentStyle();
    QSettings().setValue(kStyleKey, rawValue(style));
    if (style != before)
        emit currentStyleChanged(style);
}

StylePair ViewStyleSettings::pair() const
{
    // With routing stored in both slots, this gives routing and canvas.
    return StylePair(stored(kPairAKey, kDefaultPairA), stored(kPairBKey, kDefaultPairB));
}

void ViewStyleSettings::setPair(const StylePair& pair)
{
    const StylePair before = this->pair();
    QSettings settings;
    settings.setValue(kPairAKey, rawValue(pair.a()));
    settings.setValue(kPairBKey, rawValue(pair.b()));
    if (pair != before)
        emit pairChanged(pair);
}

} // namespace olbrix
