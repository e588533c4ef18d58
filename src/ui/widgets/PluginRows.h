#pragma once

#include "core/EffectCatalogue.h"

#include <QAbstractListModel>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

namespace olbrix {

// The rows of a list of installed effects, the picker's or the Plugins window's: a view over a
// shared catalogue, the effects a search and a maker leave, by name. With neither, the rows are
// the catalogue's own order by name, so a list over an unchanged catalogue makes nothing of its
// size. A row's display text is the effect's name; `captionRole` its maker, or why it cannot
// load; `badgeRole` its format; `inProcessRole` whether it is hosted in the application's own
// process; `sideChainRole` whether it has a side-chain input, which stays silent; `availableRole`
// whether it can load; Qt::UserRole its id. To pick from, a row that cannot load is listed but not
// enabled; to browse, rows can be gone through but not selected, one row per id, and an
// effect hosted in process has a tooltip saying what that means. Main thread only.
class PluginRows final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { captionRole = Qt::UserRole + 1, badgeRole, inProcessRole, sideChainRole, availableRole };
    enum class Use { pick, browse };

    // The rows shown, in order; valid until they change.
    class Shown {
    public:
        class Iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = AudioUnitDescriptor;
            using difference_type = std::ptrdiff_t;
            using pointer = const AudioUnitDescriptor*;
            using reference = const AudioUnitDescriptor&;

            Iterator() = default;
            Iterator(const Shown& shown, std::size_t at)
                : m_shown(&shown)
                , m_at(at)
            {
            }
            const AudioUnitDescriptor& operator*() const { return (*m_shown)[m_at]; }
            Iterator& operator++()
            {
                ++m_at;
                return *this;
            }
            Iterator operator++(int)
            {
                Iterator was = *this;
                ++m_at;
                return was;
            }
            pointer operator->() const { return &**this; }
            bool operator==(const Iterator& other) const { return m_at == other.m_at; }
            // The rows between two places.
            difference_type operator-(const Iterator& other) const
            {
                return difference_type(m_at) - difference_type(other.m_at);
            }

        private:
            const Shown* m_shown = nullptr;
            std::size_t m_at = 0;
        };

        Shown(const EffectCatalogue& catalogue, const std::vector<std::uint32_t>& positions)
            : m_catalogue(&catalogue)
            , m_positions(&positions)
        {
        }
        std::size_t size() const { return m_positions->size(); }
        bool empty() const { return m_positions->empty(); }
        const AudioUnitDescriptor& operator[](std::size_t row) const
        {
            return m_catalogue->all()[(*m_positions)[row]];
        }
        Iterator begin() const { return { *this, 0 }; }
        Iterator end() const { return { *this, size() }; }

    private:
        const EffectCatalogue* m_catalogue;
        const std::vector<std::uint32_t>* m_positions;
    };

    explicit PluginRows(Use use, QObject* parent = nullptr);

    // The rows become those of `catalogue` that `query` and `maker` leave; nothing is signalled
    // when they are the same, so an unchanged list keeps where the user scrolled to.
    void show(const SharedEffects& catalogue, const QString& query, const std::optional<QString>& maker);
    void clear();
    Shown shown() const { return { *m_catalogue, positions() }; }
    const SharedEffects& catalogue() const { return m_catalogue; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // What a row says under the name.
    static QString captionOf(const AudioUnitDescriptor& descriptor);
    // The tooltip of the "in-proc" badge.
    static QString inProcessNote();

private:
    const std::vector<std::uint32_t>& positions() const
    {
        return m_positions ? *m_positions : m_catalogue->byName();
    }
    QString accessibleText(const AudioUnitDescriptor& descriptor) const;

    const Use m_use;
    SharedEffects m_catalogue = EffectCatalogue::empty();
    // Positions in the catalogue; none: all of it, by name.
    std::optional<std::vector<std::uint32_t>> m_positions;
};

} // namespace olbrix
