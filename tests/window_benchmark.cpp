// How much the window adds to a listing: the primes of a range listed alone, into a vector,
// against a click of the Process button on a shown window, and against a list told of each
// line as it comes. Run by hand, with QT_QPA_PLATFORM=offscreen where there is no display:
//
//     window_benchmark [END [START]]      (the range defaults to 0 .. 10^7)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "prime/listing.h"
#include "window/frm.h"
#include "window/result_list_model.h"
#include "window/result_list_view.h"

namespace {

template <class Work>
double Seconds(Work work) {
    const auto begin = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const prime::Bound end = argc > 1 ? std::atoi(argv[1]) : 10'000'000;
    const prime::Bound start = argc > 2 ? std::atoi(argv[2]) : 0;

    std::size_t count = 0;
    const double alone = Seconds([&] {
        std::vector<prime::ItemText> lines;
        prime::ListPrimes(start, end, [&lines](prime::ItemText line) { lines.push_back(line); });
        count = lines.size();
    });
    std::printf("listing alone:            %8.3f s  (%zu lines)\n", alone, count);

    frm window;
    window.show();
    QApplication::processEvents();
    window.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QString::number(start));
    window.findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QString::number(end));
    auto* button = window.findChild<QPushButton*>(QStringLiteral("Command1"));
    const double click = Seconds([&] {
        button->click();
        QApplication::processEvents();  // the view lays out and paints the new lines
    });
    std::printf("click on the window:      %8.3f s  (%+.1f %%)\n", click,
                100.0 * (click - alone) / alone);

    // The other way of feeding the list: every line announced to the view as it comes.
    ResultListModel model;
    ResultListView view;
    view.setModel(&model);
    view.show();
    QApplication::processEvents();
    const double eachLine = Seconds([&] {
        prime::ListPrimes(start, end, [&model](prime::ItemText line) {
            model.append(line);
            model.flush();
        });
        QApplication::processEvents();
    });
    std::printf("each line announced:      %8.3f s  (%+.1f %%)\n", eachLine,
                100.0 * (eachLine - alone) / alone);
    return 0;
}
