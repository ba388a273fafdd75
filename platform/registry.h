// SPDX-License-Identifier: MIT
#pragma once
// Things an owner keeps for others (the handlers a form's closing calls, the controls a
// form lays out), each taken out again by its entry when the one who put it there goes.
// Owner and entries may go in either order: an entry whose registry has gone holds nothing.
#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>

namespace platform {

template <typename T>
class Registry {
    using Items = std::map<std::uint64_t, T>;  // in the order they were added

  public:
    class Entry {
      public:
        Entry() = default;
        Entry(Entry&& other) noexcept : items_(std::exchange(other.items_, {})), key_(other.key_) {}
        Entry& operator=(Entry&& other) noexcept {
            if (this != &other) {
                Remove();
                items_ = std::exchange(other.items_, {});
                key_ = other.key_;
            }
            return *this;
        }
        ~Entry() { Remove(); }

        // What was put in, while the registry is there; else nothing.
        T* get() const {
            const auto items = items_.lock();
            if (!items) return nullptr;
            const auto it = items->find(key_);
            return it == items->end() ? nullptr : &it->second;
        }

      private:
        friend class Registry;
        Entry(std::weak_ptr<Items> items, std::uint64_t key)
            : items_(std::move(items)), key_(key) {}
        void Remove() {
            if (const auto items = items_.lock()) items->erase(key_);
            items_.reset();
        }

        std::weak_ptr<Items> items_;
        std::uint64_t key_ = 0;
    };

    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    [[nodiscard]] Entry Add(T item) {
        const std::uint64_t key = next_++;
        items_->emplace(key, std::move(item));
        return Entry(items_, key);
    }

    // Each item in the order added. `visit` may take entries out, those not yet visited
    // included, and they are not visited; it adds none. An item that can be copied is
    // visited as a copy, so that it may take out its own entry too (a handler whose owner
    // it ends).
    template <typename Visit>
    void ForEach(Visit&& visit) {
        for (auto it = items_->begin(); it != items_->end();) {
            const std::uint64_t key = it->first;
            if constexpr (std::is_copy_constructible_v<T>) {
                T item = it->second;
                visit(item);
            } else {
                visit(it->second);
            }
            it = items_->upper_bound(key);
        }
    }

  private:
    std::shared_ptr<Items> items_ = std::make_shared<Items>();
    std::uint64_t next_ = 0;
};

}  // namespace platform
