#include "recio/format_cache.h"

#include <cstring>

namespace recio::format {

void FormatCache::clear() {
  entry_count_ = 0;
  node_count_ = 0;
  kept_ = recorded_ = 0;
}

// The same pointer with other contents (a buffer used again) is another
// text: the contents decide, the pointer only finds the candidate fast.
int FormatCache::find(std::string_view text) {
  if (text.size() > kTextMax) return -1;
  for (int e = 0; e < entry_count_; ++e) {
    const Entry& entry = entries_[e];
    if (entry.pointer == text.data() && entry.length == text.size() &&
        std::memcmp(entry.text, text.data(), text.size()) == 0)
      return e;
  }
  if (entry_count_ == kTexts || node_count_ > kStates - 8 || kept_ > kActions - 64) clear();
  Entry& entry = entries_[entry_count_];
  entry.pointer = text.data();
  entry.length = text.size();
  if (!text.empty()) std::memcpy(entry.text, text.data(), text.size());
  entry.start = -1;
  entry.last_node = -1;
  return entry_count_++;
}

// Only the text's own nodes are searched, the newest first: a reversion
// leads back to a recent state.
int FormatCache::node_of(int entry, const FormatScanner::State& state) {
  for (int n = entries_[entry].last_node; n >= 0; n = previous_in_entry_[n])
    if (nodes_[n].node.state == state) return n;
  if (node_count_ == kStates) return -1;
  const int n = node_count_++;
  Node* node = std::construct_at(&nodes_[n].node);
  node->entry = entry;
  node->state = state;
  previous_in_entry_[n] = entries_[entry].last_node;
  entries_[entry].last_node = n;
  return n;
}

bool FormatCache::record(const Action& action) {
  if (recorded_ == kActions) return false;
  actions_[recorded_++] = action;
  return true;
}

void FormatCache::keep(Step& step) {
  step.first_action = kept_;
  step.action_count = recorded_ - kept_;
  step.known = true;
  kept_ = recorded_;
}

}  // namespace recio::format
