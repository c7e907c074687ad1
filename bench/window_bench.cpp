#include "bench/window_bench.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWindow>

#include "prime/listing.h"
#include "support/measure.h"
#include "support/odd_lines.h"
#include "window/accessibles.h"
#include "window/frm.h"
#include "window/result_list_menu.h"
#include "window/result_list_model.h"
#include "window/result_list_view.h"
#include "window/system_resources.h"

namespace bench {
namespace {

constexpr int kAppendedLines = 10'000'000;
constexpr prime::Bound kClickEnd = 10'000'000;

// The result list alone at List1's size, shown and laid out, its model empty.
struct ShownList {
    ShownList() {
        view.setModel(&model);
        view.resize(121, 119);
        view.show();
        QApplication::processEvents();
    }

    ResultListModel model;
    ResultListView view;
};

// Ten million lines into the list's model, then one announcement and the view's layout, as a
// huge range feeds them (without the listing's own time). Resident growth is measured on each
// iteration from an emptied list, so the figure is what the lines themselves hold.
void AppendLines(benchmark::State& state) {
    ShownList list;
    ResultListModel& model = list.model;
    double bytes_per_line = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model.clear();
        QApplication::processEvents();
        const auto before = static_cast<double>(support::ResidentBytes());
        state.ResumeTiming();
        support::AppendOddLines(model, kAppendedLines, 1'000'000'001);
        QApplication::processEvents();
        state.PauseTiming();
        bytes_per_line = (static_cast<double>(support::ResidentBytes()) - before) / kAppendedLines;
        state.ResumeTiming();
    }
    state.counters["lines"] = kAppendedLines;
    state.counters["bytes/line"] = bytes_per_line;
}

// Counts the paint events of the widgets it filters.
class PaintCounter : public QObject {
  public:
    int count = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }
};

// A click of the Process button on the shown window with [0, 10^7] typed in, the events that
// follow it handled (so the list is laid out and drawn), against the primes of the same range
// listed alone into a vector. The click includes what the window draws while it lists (the
// emptied list, then the lines found so far a few times a second); "paints" counts the list's
// paints in one click, the last one by the event loop after the command. The load of a shared
// machine moves the click/alone ratio by more than that drawing costs, so it is also measured
// on its own: "paint_ms" is the fastest of many paints of the full list as the command paints
// it (the list painted and the whole window flushed), and "drawing/alone" the paints of one
// click at that cost against the listing alone. The two alternate within
// each iteration, and each keeps its fastest time, so that the load of the machine, which moves
// both by several percent from one second to the next, weighs as little as it can on their ratio.
void ClickAgainstListingAlone(benchmark::State& state) {
    frm window;
    window.show();
    QApplication::processEvents();
    window.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("0"));
    window.findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QString::number(kClickEnd));
    auto* button = window.findChild<QPushButton*>(QStringLiteral("Command1"));
    PaintCounter paints;
    window.findChild<QAbstractItemView*>(QStringLiteral("List1"))
        ->viewport()
        ->installEventFilter(&paints);

    double alone = std::numeric_limits<double>::infinity();
    double click = std::numeric_limits<double>::infinity();
    std::size_t lines = 0;
    for (auto _ : state) {
        alone = std::min(alone, support::Seconds([&lines] {
                             std::vector<prime::ItemText> listed;
                             prime::ListPrimes(0, kClickEnd, [&listed](prime::ItemText line) {
                                 listed.push_back(line);
                             });
                             benchmark::DoNotOptimize(listed.data());
                             lines = listed.size();
                         }));
        paints.count = 0;
        const double this_click = support::Seconds([button] {
            button->click();
            QApplication::processEvents();
        });
        click = std::min(click, this_click);
        state.SetIterationTime(this_click);
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["alone_s"] = alone;
    state.counters["click_s"] = click;
    state.counters["click/alone"] = click / alone;
    state.counters["paints"] = paints.count;

    auto* view = window.findChild<QAbstractItemView*>(QStringLiteral("List1"));
    double paint = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 50; ++k) {
        paint = std::min(paint, support::Seconds([&window, view] {
                             view->repaint();
                             window.backingStore()->flush(QRegion(window.rect()),
                                                          window.windowHandle());
                         }));
    }
    state.counters["paint_ms"] = paint * 1e3;
    state.counters["drawing/alone"] = paints.count * paint / alone;
}

// One repaint of List1's whole viewport, full of lines, on the shown window: what scrolling by a
// page costs the list.
void PaintListViewport(benchmark::State& state) {
    frm window;
    window.show();
    window.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("0"));
    window.findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QStringLiteral("100000"));
    window.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    QApplication::processEvents();
    QWidget* viewport = window.findChild<ResultListView*>(QStringLiteral("List1"))->viewport();
    for (auto _ : state) {
        viewport->repaint();
    }
    state.counters["width"] = viewport->width();
    state.counters["height"] = viewport->height();
}

// Ten million lines read as a screen reader reads them, through the list's accessible: the row
// count of its table, and lines picked at random among its cells (the text of each, mostly a new
// object each time; a list this long has only the lines around its view as children).
// Resident growth is per line, the lines' own four bytes included, with the accessible made
// before the lines come.
void AccessibleLines(benchmark::State& state) {
    double bytes_per_line = 0;
    int count = 0;
    {
        ShownList shown;
        ResultListModel& model = shown.model;
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&shown.view);
        const auto before = static_cast<double>(support::ResidentBytes());
        support::AppendOddLines(model, kAppendedLines, 1'000'000'001);
        QApplication::processEvents();
        QAccessibleTableInterface* table = list->tableInterface();
        count = table->rowCount();
        bytes_per_line = (static_cast<double>(support::ResidentBytes()) - before) / kAppendedLines;
        QRandomGenerator random(7);
        for (auto _ : state) {
            const int row = static_cast<int>(random.bounded(static_cast<quint32>(count)));
            benchmark::DoNotOptimize(table->cellAt(row, 0)->text(QAccessible::Name));
        }
    }
    state.counters["lines"] = count;
    state.counters["bytes/line"] = bytes_per_line;
}

constexpr int kSavedLines = 100'000'000;

// «حفظ…» of 10^8 lines on the shown window, once a file is chosen: the lines streamed into a
// temporary file beside the target and renamed, with the progress shown and the events handled
// as during a listing. "extra_MB" is the most resident memory above the idle window with its
// lines, sampled at each showing of the progress.
void SaveLines(benchmark::State& state) {
    frm window;
    window.show();
    QApplication::processEvents();
    auto* model = qobject_cast<ResultListModel*>(
        window.findChild<QAbstractItemView*>(QStringLiteral("List1"))->model());
    support::AppendOddLines(*model, kSavedLines, 1);
    QApplication::processEvents();
    auto* strip = window.findChild<QProgressBar*>(QStringLiteral("ListingProgress"));
    auto* menu = window.findChild<ResultListMenu*>();
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("primes.txt"));
    long long peak = 0;
    QObject::connect(strip, &QProgressBar::valueChanged,
                     [&peak] { peak = std::max(peak, support::ResidentBytes()); });
    double extra = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        const long long idle = support::ResidentBytes();
        peak = idle;
        state.ResumeTiming();
        emit menu->saveRequested(path);
        state.PauseTiming();
        peak = std::max(peak, support::ResidentBytes());
        extra = std::max(extra, static_cast<double>(peak - idle) / 1e6);
        bytes = QFile(path).size();
        state.ResumeTiming();
    }
    QFile::remove(path);
    state.counters["lines"] = kSavedLines;
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["extra_MB"] = extra;
}

}  // namespace

WindowBenchmarks::WindowBenchmarks(int& argc, char** argv) {
    // The benchmarks measure the window's own work, the same with or without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    installAccessibles();
    loadSystemResources();  // as the program's main() does

    benchmark::RegisterBenchmark("window/append/10^7", AppendLines)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("window/click/[0,10^7]", ClickAgainstListingAlone)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(7);
    benchmark::RegisterBenchmark("window/paint/List1 viewport", PaintListViewport)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("window/save/10^8", SaveLines)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark("window/accessible/10^7 lines, one at random", AccessibleLines)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(100000);
}

WindowBenchmarks::~WindowBenchmarks() = default;

void PrintWindowSummary(const std::vector<benchmark::BenchmarkReporter::Run>& runs) {
    std::map<std::string, const benchmark::BenchmarkReporter::Run*> by_name;
    for (const auto& run : runs) {
        if (!run.error_occurred && run.iterations > 0) {
            by_name[run.run_name.function_name] = &run;
        }
    }
    const auto seconds = [](const benchmark::BenchmarkReporter::Run& run) {
        return run.real_accumulated_time / static_cast<double>(run.iterations);
    };
    std::printf("\nThe window's list and click (offscreen)\n");
    if (const auto found = by_name.find("window/append/10^7"); found != by_name.end()) {
        const auto& run = *found->second;
        std::printf("appending %d lines: %.2f ns a line, %.2f resident bytes a line\n",
                    kAppendedLines, seconds(run) * 1e9 / kAppendedLines,
                    run.counters.at("bytes/line").value);
    }
    if (const auto found = by_name.find("window/click/[0,10^7]"); found != by_name.end()) {
        const auto& counters = found->second->counters;
        std::printf(
            "[0,10^7], fastest of %lld each: listing alone %.4f s, whole click %.4f s, "
            "click / alone = %.3f\n"
            "drawing during the click: %.0f paints of the list at %.3f ms each, "
            "%.3f%% of the listing alone\n",
            static_cast<long long>(found->second->iterations), counters.at("alone_s").value,
            counters.at("click_s").value, counters.at("click/alone").value,
            counters.at("paints").value, counters.at("paint_ms").value,
            100 * counters.at("drawing/alone").value);
    }
    if (const auto found = by_name.find("window/paint/List1 viewport"); found != by_name.end()) {
        const auto& run = *found->second;
        std::printf("List1's full viewport (%.0fx%.0f px) painted in %.1f us\n",
                    run.counters.at("width").value, run.counters.at("height").value,
                    seconds(run) * 1e6);
    }
    if (const auto found = by_name.find("window/save/10^8"); found != by_name.end()) {
        const auto& run = *found->second;
        std::printf(
            "saving %.0f lines (%.0f MB): %.2f s, %.1f ns a line, at most %.1f MB resident "
            "above the idle window\n",
            run.counters.at("lines").value, run.counters.at("file_MB").value, seconds(run),
            seconds(run) * 1e9 / run.counters.at("lines").value, run.counters.at("extra_MB").value);
    }
    if (const auto found = by_name.find("window/accessible/10^7 lines, one at random");
        found != by_name.end()) {
        const auto& run = *found->second;
        std::printf(
            "accessible List1 of %.0f lines: %.2f resident bytes a line, %.2f us a line read at "
            "random\n",
            run.counters.at("lines").value, run.counters.at("bytes/line").value,
            seconds(run) * 1e6);
    }
}

}  // namespace bench
