#pragma once

#include "app/shell/StylePair.h"
#include "app/shell/ViewStyle.h"

#include <QObject>

namespace olbrix {

// The current style and the style pair as stored in the user's settings. Every read goes to the
// settings, so all holders agree; the one instance the shell shares tells its observers when a
// write changes what readers see. A stored text that is not a style reads as the key's default
// and stays stored until a style is written. Main thread only.
class ViewStyleSettings final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kStyleKey = "ui.style";
    static constexpr const char* kPairAKey = "ui.pair.a";
    static constexpr const char* kPairBKey = "ui.pair.b";
    static constexpr ViewStyle kDefaultStyle = ViewStyle::canvas;
    static constexpr ViewStyle kDefaultPairA = ViewStyle::canvas;
    static constexpr ViewStyle kDefaultPairB = ViewStyle::console;

    explicit ViewStyleSettings(QObject* parent = nullptr);

    ViewStyle currentStyle() const;
    // Always stores; tells observers only when the current style changes.
    void setCurrentStyle(ViewStyle style);

    // Formed from both stored slots, so equal stored slots still give two different styles.
    StylePair pair() const;
    // Stores both slots; tells observers only when the pair changes.
    void setPair(const StylePair& pair);

signals:
    void currentStyleChanged(olbrix::ViewStyle style);
    void pairChanged(const olbrix::StylePair& pair);
};

} // namespace olbrix
