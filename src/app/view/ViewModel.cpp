/*
 * Keeps the shared selection and announces it only when the stored value changes.
 */
#include "app/view/ViewModel.h"

#include "app/AssignIfChanged.h"

namespace olbrix {

void ViewModel::select(const ChannelSelection& selection)
{
    if (assignIfChanged(m_selection, selection))
        emit selectionChanged(m_selection);
}

} // namespace olbrix
