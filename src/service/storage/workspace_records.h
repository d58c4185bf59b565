#pragma once
// What the store keeps of each project's workspace between runs: its open tabs (their order, the
// active one and the page's own state of each, console texts included) and the console tabs
// closed lately. The store reads no tab state: it is the page's document, kept as written.

#include <cstdint>
#include <string>
#include <vector>

#include "service/records/record.h"
#include "util/json_text.h"

namespace pellory {

struct WorkspaceTabStateRecord {
  std::string tabId;
  Json state;

  bool operator==(const WorkspaceTabStateRecord&) const = default;
};
constexpr auto ContractRecord(const WorkspaceTabStateRecord*) {
  using R = WorkspaceTabStateRecord;
  return records::Describe<R>("WorkspaceTabStateRecord", records::Key("tabId", &R::tabId),
                              records::Key("state", &R::state));
}

struct ClosedTabRecord {
  std::string id;  // chosen by the page, to take the entry back when it is reopened
  std::int64_t closedAt = 0;
  Json state;

  bool operator==(const ClosedTabRecord&) const = default;
};
constexpr auto ContractRecord(const ClosedTabRecord*) {
  using R = ClosedTabRecord;
  return records::Describe<R>("ClosedTabRecord", records::Key("id", &R::id),
                              records::Key("closedAt", &R::closedAt),
                              records::Key("state", &R::state));
}

// One save of a workspace, applied in one transaction: the open tabs in strip order, the states
// that changed since the last save, tabs closed since (added to the recently closed list) and
// recently closed entries taken back.
struct WorkspaceSaveRecord {
  std::string projectId;
  std::string activeTabId;
  std::vector<std::string> tabIds;
  std::vector<WorkspaceTabStateRecord> changed;
  std::vector<ClosedTabRecord> closed;  // oldest first
  std::vector<std::string> reopened;

  bool operator==(const WorkspaceSaveRecord&) const = default;
};
constexpr auto ContractRecord(const WorkspaceSaveRecord*) {
  using R = WorkspaceSaveRecord;
  return records::Describe<R>(
      "WorkspaceSaveRecord", records::Key("projectId", &R::projectId),
      records::Key("activeTabId", &R::activeTabId), records::Key("tabIds", &R::tabIds),
      records::Key("changed", &R::changed), records::Key("closed", &R::closed),
      records::Key("reopened", &R::reopened));
}

struct WorkspaceRecord {
  std::string activeTabId;
  std::vector<WorkspaceTabStateRecord> tabs;  // strip order
  std::vector<ClosedTabRecord> closed;        // newest first
  bool operator==(const WorkspaceRecord&) const = default;
};
constexpr auto ContractRecord(const WorkspaceRecord*) {
  using R = WorkspaceRecord;
  return records::Describe<R>("WorkspaceRecord", records::Key("activeTabId", &R::activeTabId),
                              records::Key("tabs", &R::tabs), records::Key("closed", &R::closed));
}

}  // namespace pellory
