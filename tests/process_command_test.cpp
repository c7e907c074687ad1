#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "window/process_command.h"

namespace {

// A form that records every operation the command performs on it, in order.
class RecordingForm : public ProcessForm {
  public:
    std::string start;
    std::string end;
    std::vector<std::string> lines;
    mutable std::vector<std::string> log;

    std::string startText() const override {
        log.emplace_back("read start");
        return start;
    }
    std::string endText() const override {
        log.emplace_back("read end");
        return end;
    }
    void clearList() override {
        log.emplace_back("clear");
        lines.clear();
    }
    void listingStarts(prime::Range range) override {
        log.push_back("list " + std::to_string(range.start) + ".." + std::to_string(range.end));
    }
    void appendLine(prime::ItemText line) override {
        log.push_back("append " + line.text());
        lines.push_back(line.text());
    }
};

class ProcessCommand : public testing::Test {
  protected:
    void Click(std::string start, std::string end) {
        form_.start = std::move(start);
        form_.end = std::move(end);
        form_.log.clear();
        runProcessCommand(form_);
    }

    RecordingForm form_;
};

TEST_F(ProcessCommand, ClearsThenReadsStartThenEndThenTellsTheRangeThenAppendsInOrder) {
    Click("10", "30");
    const std::vector<std::string> expected = {
        "clear",     "read start", "read end",  "list 10..30", "append 11",
        "append 13", "append 17",  "append 19", "append 23",   "append 29"};
    EXPECT_EQ(form_.log, expected);
}

TEST_F(ProcessCommand, SecondClickShowsTheListOnce) {
    Click("10", "30");
    Click("10", "30");
    EXPECT_EQ(form_.lines, (std::vector<std::string>{"11", "13", "17", "19", "23", "29"}));
}

TEST_F(ProcessCommand, RejectedRangeAfterAGoodOneLeavesTheListEmpty) {
    for (const auto& [start, end] : {std::pair{"", "30"}, {"5", "5"}, {"-1", "10"}, {"x", "9"}}) {
        Click("10", "30");
        ASSERT_FALSE(form_.lines.empty());
        Click(start, end);
        EXPECT_TRUE(form_.lines.empty()) << '"' << start << "\", \"" << end << '"';
        EXPECT_EQ(form_.log, (std::vector<std::string>{"clear", "read start", "read end"}));
    }
}

TEST_F(ProcessCommand, AcceptedRangeWithoutPrimesEmptiesTheList) {
    Click("10", "30");
    Click("0", "1");
    EXPECT_TRUE(form_.lines.empty());
    EXPECT_EQ(form_.log,
              (std::vector<std::string>{"clear", "read start", "read end", "list 0..1"}));
}

}  // namespace
