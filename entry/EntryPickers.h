#pragma once
// Hands the entry window's pages the pickers they open: the NACE and ISCO
// pickers (through the picker launcher), the collection-class picker of the
// samples page and the activity chooser of the sample points page. The pages
// know the pickers only through these hooks.
class QWidget;
class TSeriesState;
namespace kelpo {
class EntryServices;

// `pages` holds the window's pages (found by their names TS_3000, TS_3100).
void connectEntryPickers(TSeriesState& series, EntryServices& services, QWidget* pages);
}
