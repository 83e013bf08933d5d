#pragma once
// The timeline window: one measurement series on a time axis. A Gantt chart
// of the activities with their sample points, risk-management measures and
// worker exposure times; a check list of these bars; a concentration chart
// with one band per checked sample link that has readings, with the
// statistics of each line; the readings of one line; and the evaluation,
// export and protocol commands.
//
// The window reads the series through the data classes and writes only the
// evaluation rows. Every bar keeps what it stands for (its kind, and for a
// sample link its sample and point), so Select, the chart events, the data
// grid and Calculate never read a label back.
#include "core/ActivityData.h"
#include "core/Measurement.h"
#include "core/SampleData.h"
#include "core/Uebersetzer.h"
#include "timeseries/GantItem.h"
#include "timeseries/Messwerte.h"
#include "timeseries/TimelineCharts.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace kelpo {
class TAlignStringGrid;
class TReadingsModel;
class TSeriesRadioGroup;
} // namespace kelpo

class TF_Timeline : public QMainWindow {
    Q_OBJECT
public:
    explicit TF_Timeline(QWidget* parent = nullptr);
    ~TF_Timeline() override;

    // The program names the window starts.
    static const QString kRunner;   // the R script runner when the settings name none

    // Controls.
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QLabel* L_G_0000;
    kelpo::TAlignStringGrid* ASG_0000;
    kelpo::TGanttChart* Chart1;
    QCheckBox* CB_All;
    QListWidget* ChkLB_ActivityRelation;
    QPushButton* Btn_Select;
    QPushButton* Btn_Close;
    QWidget* TabSheet2;
    kelpo::TConcentrationChart* Chart2;
    QPushButton* B_Unzoom;
    QPushButton* B_Export;
    QPushButton* BitBtn1;
    QTableWidget* advStr_Measure;
    QWidget* TabSheet3;
    kelpo::TSeriesRadioGroup* RG_Series;
    QTableView* AdvStr_Data;
    QWidget* Results;
    QPushButton* bbtn_calculate;

    // State.
    QString messserienr;
    std::shared_ptr<IMeasurement> measurement;
    TListe_Measurement liste_Measurement;
    // The series' activities and samples as the bars need them: ids,
    // running numbers and times.
    std::unique_ptr<TActivityList> liste_activity;
    std::unique_ptr<TSampleList> liste_Samples;
    TGantItemList liste_Gant;
    QStringList strliste;
    std::vector<std::unique_ptr<TWerte>> liste_werte;
    std::unique_ptr<TMesswerteBerech> messwerteberech;
    int anzahlbottomaxis = 0;

    // The series open in the entry window (empty for none); set at start-up.
    std::function<QString()> entrySeries;

    // Handlers.
    void FormShow();
    void ASG_0000DblClick();
    void Btn_SelectClick();
    void CB_AllClick();
    void ChkLB_ActivityRelationClickCheck(int index);
    void Chart2Zoom();
    void Chart2UndoZoom();
    void Chart2ClickLegend();
    void B_UnzoomClick();
    void RG_SeriesClick();
    void bbtn_calculateClick();
    void B_ExportClick();

    void fill_SeriesList();
    void load_Timeline();
    // The list's line of the series the chart draws, when it lists it.
    void highlightDrawnSeries();
    void fill_MeasureGrid();
    void fill_DataGrid(const QString& activity);

    // The line of Chart2 at position p: its bar in liste_Gant and its data.
    struct TShownLine {
        int gantIndex = -1;
        std::shared_ptr<const kelpo::TLineData> data;
    };
    const std::vector<TShownLine>& shownLines() const { return lines_; }
    // The bar index of check-list entry i.
    int gantIndexOfEntry(int entry) const;
    // Whether the R script runner this window started is still running.
    bool runnerRunning() const { return runnerRunning_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void buildControls();
    bool ensureConnected();
    void setDatabaseCommandsEnabled(bool on);
    void colorCheckList();
    void rangeToChart1(double min, double max);
    enum class Recompute { Zoom, UndoZoom, Legend };
    void recompute(Recompute mode);
    void startProtocol();
    // Whether the logged-in user's roles give `application`; a refusal names
    // the command and the role.
    bool userHolds(const QString& command, const QString& application);
    const TSampleLink* linkOfLine(int p) const;
    // The data grid takes the chosen line when its tab is shown.
    void showDataGrid();

    // The window's own language and texts; the entry window's stay as they
    // are. Texts of the controls, code lists and activities are read in
    // language 1, which the protocol program is told too.
    static constexpr int kLoadedLanguage = 1;
    int language_ = 1;   // the system's language, for captions and messages
    bool germanNames_ = false;   // the system speaks German: German file names
    TResultarray texts80000_, texts90000_, textsForm_;
    QChar decimal_ = QLatin1Char('.');   // of the statistics, by the system's language

    kelpo::TReadingsModel* dataModel_;
    std::shared_ptr<const kelpo::TLineData> gridLine_;   // the line the data grid shows
    QString gridActivity_;
    std::vector<TShownLine> lines_;
    bool runnerRunning_ = false;
    bool fillingCheckList_ = false;
};

extern TF_Timeline* F_Timeline;
