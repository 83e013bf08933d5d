#include "entry/pages/EntryPage.h"

namespace kelpo {

EntryPage::EntryPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services, QWidget* parent)
    : QWidget(parent), tag_(spec.tag), series_(series), services_(services)
{
    setObjectName(spec.name);
    if (spec.tag)
        setProperty("tag", spec.tag);
}

} // namespace kelpo
