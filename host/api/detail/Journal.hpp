#pragma once
// Change recording for undo steps. Every model table records, the first time a row is touched
// inside an open level, what the row was before; a failed level puts those rows back, the outermost
// level that succeeds turns them into a delta that undo and redo replay.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace QV::Host::detail {

struct DeltaBase {
    virtual ~DeltaBase() = default;
    virtual void apply(bool toBefore) = 0;
};

class TableBase {
public:
    virtual ~TableBase() = default;
    virtual void rollbackLevel(std::size_t level) = 0;
    virtual void dropLevel(std::size_t level) = 0;
    virtual std::unique_ptr<DeltaBase> commitOutermost() = 0;
};

class Journal {
public:
    std::size_t depth() const { return touched_.size(); }
    void open() { touched_.emplace_back(); }
    void noteTouched(std::size_t level, TableBase* table) { touched_[level].push_back(table); }

    // Puts back every row touched inside the innermost level and closes it.
    void rollback() {
        const std::size_t level = touched_.size() - 1;
        for (auto it = touched_[level].rbegin(); it != touched_[level].rend(); ++it) (*it)->rollbackLevel(level);
        touched_.pop_back();
    }

    // Closes the innermost level keeping its changes; the outermost one answers the deltas.
    std::vector<std::unique_ptr<DeltaBase>> commit() {
        const std::size_t level = touched_.size() - 1;
        std::vector<std::unique_ptr<DeltaBase>> deltas;
        for (TableBase* t : touched_[level]) {
            if (level == 0) {
                if (auto d = t->commitOutermost()) deltas.push_back(std::move(d));
            } else {
                t->dropLevel(level);
            }
        }
        touched_.pop_back();
        return deltas;
    }

private:
    std::vector<std::vector<TableBase*>> touched_;
};

// Rows of one kind in key order. Changes made while no level is open are not recorded.
template <class K, class V>
class Table final : public TableBase {
public:
    // Told of every row that appears, changes or disappears (before/after null when absent).
    using Observer = std::function<void(const K&, const V* before, const V* after)>;

    struct Entry {
        K key;
        std::optional<V> before;
        std::optional<V> after;
    };
    struct Delta final : DeltaBase {
        Table* table = nullptr;
        std::vector<Entry> entries;
        void apply(bool toBefore) override {
            for (const auto& e : entries) table->assign(e.key, toBefore ? e.before : e.after);
        }
    };

    explicit Table(Journal& journal) : journal_(journal) {}

    const V* find(const K& key) const {
        auto it = rows_.find(key);
        return it == rows_.end() ? nullptr : &it->second;
    }
    // A row to change in place (its key fields must stay as they are).
    V* edit(const K& key) {
        auto it = rows_.find(key);
        if (it == rows_.end()) return nullptr;
        touch(key);
        return &it->second;
    }
    void put(const K& key, V value) {
        touch(key);
        assign(key, std::optional<V>(std::move(value)));
    }
    bool erase(const K& key) {
        if (!rows_.count(key)) return false;
        touch(key);
        assign(key, std::nullopt);
        return true;
    }
    const std::map<K, V>& rows() const { return rows_; }
    std::size_t size() const { return rows_.size(); }
    // Replaces every row without recording (a project opened or created).
    void reset(std::map<K, V> rows = {}) {
        rows_ = std::move(rows);
        levels_.clear();
        if (observer_) {
            observer_(K{}, nullptr, nullptr);  // a reset: the observer rebuilds its index
            for (const auto& [k, v] : rows_) observer_(k, nullptr, &v);
        }
    }
    void setObserver(Observer o) { observer_ = std::move(o); }

    void rollbackLevel(std::size_t level) override {
        if (level >= levels_.size()) return;
        auto befores = std::move(levels_[level]);
        levels_.resize(level);
        for (auto& [k, v] : befores) assign(k, v);
    }
    void dropLevel(std::size_t level) override {
        if (level < levels_.size()) levels_.resize(level);
    }
    std::unique_ptr<DeltaBase> commitOutermost() override {
        if (levels_.empty()) return nullptr;
        auto befores = std::move(levels_[0]);
        levels_.clear();
        auto delta = std::make_unique<Delta>();
        delta->table = this;
        for (auto& [k, before] : befores) {
            auto it = rows_.find(k);
            std::optional<V> after;
            if (it != rows_.end()) after = it->second;
            if (before == after) continue;
            delta->entries.push_back({k, std::move(before), std::move(after)});
        }
        if (delta->entries.empty()) return nullptr;
        return delta;
    }

private:
    void touch(const K& key) {
        const std::size_t depth = journal_.depth();
        if (levels_.size() < depth) levels_.resize(depth);
        for (std::size_t level = 0; level < depth; ++level) {
            auto& m = levels_[level];
            if (m.count(key)) continue;
            if (m.empty()) journal_.noteTouched(level, this);
            auto it = rows_.find(key);
            m.emplace(key, it == rows_.end() ? std::optional<V>() : std::optional<V>(it->second));
        }
    }
    void assign(const K& key, const std::optional<V>& value) {
        auto it = rows_.find(key);
        if (value) {
            if (it == rows_.end()) {
                auto [ins, ok] = rows_.emplace(key, *value);
                (void)ok;
                if (observer_) observer_(key, nullptr, &ins->second);
            } else {
                if (observer_) {
                    V old = std::move(it->second);
                    it->second = *value;
                    observer_(key, &old, &it->second);
                } else {
                    it->second = *value;
                }
            }
        } else if (it != rows_.end()) {
            if (observer_) {
                V old = std::move(it->second);
                rows_.erase(it);
                observer_(key, &old, nullptr);
            } else {
                rows_.erase(it);
            }
        }
    }

    Journal& journal_;
    std::map<K, V> rows_;
    std::vector<std::map<K, std::optional<V>>> levels_;
    Observer observer_;
};

}  // namespace QV::Host::detail
