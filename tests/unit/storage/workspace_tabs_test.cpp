/*
 * Checks how a project's open and recently closed tabs are saved and loaded. The helpers build a
 * save from the open tab ids, the active id and the changed states, and flatten what LoadWorkspace
 * returns into short texts. The tests build on successive saves to one store, so each expectation
 * depends on the saves before it. They cover partial updates, the bound on closed tabs, rollback
 * and the project id rule.
 */
#include <gtest/gtest.h>

#include "store_fixture.h"

namespace pellory::testing {
namespace {

class WorkspaceTabs : public StoreTest {
 protected:
  static WorkspaceTabStateRecord Tab(const std::string& id, const std::string& text) {
    return {id, Json{{"type", "script"}, {"query", text}}};
  }
  // tabIds carries the full strip in order, while changed holds just the states to write. The
  // closed and reopened lists stay empty unless a test fills them.
  static WorkspaceSaveRecord Save(std::vector<std::string> open, std::string active,
                                  std::vector<WorkspaceTabStateRecord> changed = {}) {
    WorkspaceSaveRecord save;
    save.projectId = "c1_db";
    save.tabIds = std::move(open);
    save.activeTabId = std::move(active);
    save.changed = std::move(changed);
    return save;
  }
  // "id=text" per open tab, in order.
  std::vector<std::string> Texts(const std::string& project = "c1_db") {
    std::vector<std::string> out;
    auto loaded = store().LoadWorkspace(project);
    EXPECT_TRUE(loaded.ok()) << loaded.error().message;
    // EXPECT does not stop the function, so this return keeps a failed result from being
    // dereferenced.
    if (!loaded.ok()) return out;
    for (const auto& tab : loaded->tabs)
      out.push_back(tab.tabId + "=" + tab.state.value("query", ""));
    return out;
  }
  std::vector<std::string> ClosedTexts() {
    std::vector<std::string> out;
    auto loaded = store().LoadWorkspace("c1_db");
    EXPECT_TRUE(loaded.ok());
    if (!loaded.ok()) return out;
    for (const auto& tab : loaded->closed) out.push_back(tab.state.value("query", ""));
    return out;
  }
};

TEST_F(WorkspaceTabs, SavesOnlyWhatChangedAndKeepsStripOrder) {
  struct Step {
    const char* name;
    WorkspaceSaveRecord save;
    std::vector<std::string> expected;
  };
  // Each step starts from what the previous one stored. In the second, only b is sent, so a must
  // keep "SELECT 1" while b becomes "SELECT 22".
  const Step steps[] = {
      {"first save",
       Save({"a", "b"}, "b", {Tab("a", "SELECT 1"), Tab("b", "SELECT 2")}),
       {"a=SELECT 1", "b=SELECT 2"}},
      {"one tab changed, the other kept as stored",
       Save({"a", "b"}, "a", {Tab("b", "SELECT 22")}),
       {"a=SELECT 1", "b=SELECT 22"}},
      {"reordered without changes", Save({"b", "a"}, "a"), {"b=SELECT 22", "a=SELECT 1"}},
      {"a tab no longer open is forgotten", Save({"a"}, "a"), {"a=SELECT 1"}},
      {"a state for a tab not open is ignored",
       Save({"a"}, "a", {Tab("ghost", "x")}),
       {"a=SELECT 1"}},
      {"text with quotes, line breaks and raw bytes",
       Save({"a"}, "a", {Tab("a", "SELECT 'it''s'\n-- \xE4\xB8\xAD\r\n\"x\"")}),
       {"a=SELECT 'it''s'\n-- \xE4\xB8\xAD\r\n\"x\""}},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(store().SaveWorkspace(step.save).ok()) << step.name;
    EXPECT_EQ(Texts(), step.expected) << step.name;
    EXPECT_EQ(store().LoadWorkspace("c1_db")->activeTabId, step.save.activeTabId) << step.name;
  }
  // Other projects are untouched by all of it, and a restart keeps everything.
  EXPECT_TRUE(Texts("c2_db").empty());
  Reopen();
  // Compares with the last step, whose text holds quotes, line breaks and non-ASCII bytes, so
  // these survive the restart too.
  EXPECT_EQ(Texts(), steps[std::size(steps) - 1].expected);
}

TEST_F(WorkspaceTabs, ClosedTabsAreNewestFirstBoundedAndTakenBackOnce) {
  // The range excludes its end: closing(0, 3) makes closed-0 to closed-2, closed at 100 to 102. A
  // higher number is therefore newer.
  auto closing = [](int from, int to) {
    WorkspaceSaveRecord save = Save({}, "");
    for (int i = from; i < to; ++i) {
      save.closed.push_back(
          {fmt::format("closed-{}", i), 100 + i, Json{{"query", fmt::format("q{}", i)}}});
    }
    return save;
  };
  ASSERT_TRUE(store().SaveWorkspace(closing(0, 3)).ok());
  EXPECT_EQ(ClosedTexts(), (std::vector<std::string>{"q2", "q1", "q0"}));

  // Adds 22 tabs to the 3 stored, 25 in total. The newest 20 stay, q24 down to q5, and q0 to q4
  // are dropped.
  ASSERT_TRUE(store().SaveWorkspace(closing(3, 25)).ok());
  auto closed = ClosedTexts();
  ASSERT_EQ(closed.size(), 20u);
  EXPECT_EQ(closed.front(), "q24");
  EXPECT_EQ(closed.back(), "q5");

  // Reopening the newest takes it out; taking it again (a second page's late save) is harmless.
  const ClosedTabRecord newest = store().LoadWorkspace("c1_db")->closed.front();
  EXPECT_EQ(newest.id, "closed-24");
  EXPECT_EQ(newest.closedAt, 124);
  WorkspaceSaveRecord reopen = Save({"t"}, "t", {Tab("t", "q24")});
  reopen.reopened = {newest.id};
  ASSERT_TRUE(store().SaveWorkspace(reopen).ok());
  // The id is already gone by now, so the second save must neither fail nor remove another closed
  // tab: 19 remain, starting at q23.
  ASSERT_TRUE(store().SaveWorkspace(reopen).ok());
  EXPECT_EQ(ClosedTexts().front(), "q23");
  EXPECT_EQ(ClosedTexts().size(), 19u);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"t=q24"}));
}

TEST_F(WorkspaceTabs, AFailedSaveChangesNothing) {
  // Stores the state that has to survive. The next save changes the text of a, opens b, closes a
  // tab and moves the active id, so each kind of change would show if it were kept.
  ASSERT_TRUE(store().SaveWorkspace(Save({"a"}, "a", {Tab("a", "kept")})).ok());
  // A trigger makes the last statement of the save fail after the others ran.
  side().Exec(
      "CREATE TRIGGER fail_active BEFORE UPDATE ON workspace_sessions BEGIN "
      "SELECT RAISE(ABORT, 'no'); END");
  WorkspaceSaveRecord save = Save({"a", "b"}, "b", {Tab("a", "lost"), Tab("b", "lost")});
  save.closed.push_back({"closed-1", 1, Json{{"query", "lost"}}});
  Status saved = store().SaveWorkspace(save);
  EXPECT_TRUE(FailsWith(saved, "save active workspace tab: no"));
  // The open tabs, the closed list and the active id are checked separately, because each could be
  // left half written.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a=kept"}));
  EXPECT_TRUE(ClosedTexts().empty());
  EXPECT_EQ(store().LoadWorkspace("c1_db")->activeTabId, "a");
}

TEST_F(WorkspaceTabs, RefusesAProjectlessSaveAndLoadsAnUnknownProjectEmpty) {
  EXPECT_TRUE(FailsWith(store().SaveWorkspace(WorkspaceSaveRecord{}),
                        "save workspace: project id is empty"));
  auto loaded = store().LoadWorkspace("never");
  ASSERT_TRUE(loaded.ok());
  // An unknown project is not an error: it loads as a default record, just like one with nothing
  // saved.
  EXPECT_EQ(*loaded, WorkspaceRecord{});
}

}  // namespace
}  // namespace pellory::testing
