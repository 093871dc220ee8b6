#pragma once
// What was read once from a file, kept for the process under the file's
// key (see ProbeCache::fileIdentity): the first reader to ask reads it, the
// others asking at once wait for that reading. At most `capacity` keys are
// kept, the oldest going first. Thread-safe.

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

namespace lumenta {

template <typename T>
class KeptByFile {
public:
    explicit KeptByFile(int capacity) : m_capacity(capacity) {}

    // What is kept under `key`, made by `make` unless it was (a null made is
    // kept too).
    std::shared_ptr<const T> of(const QString& key,
                                const std::function<std::shared_ptr<const T>()>& make)
    {
        const std::shared_ptr<Slot> slot = slotFor(key, true);
        std::lock_guard lock(slot->reading);
        if (!slot->made) {
            slot->value = make();
            slot->made = true;
        }
        return slot->value;
    }

    // What is kept under `key` from now on: what `renew` answers, given
    // what was kept (null the first time). Readers asking at once wait for
    // one renewal.
    std::shared_ptr<const T> renewed(
        const QString& key,
        const std::function<std::shared_ptr<const T>(const std::shared_ptr<const T>&)>& renew)
    {
        const std::shared_ptr<Slot> slot = slotFor(key, true);
        std::lock_guard lock(slot->reading);
        slot->value = renew(slot->value);
        slot->made = true;
        return slot->value;
    }

    // What is kept under `key`, or null (nothing is made).
    std::shared_ptr<const T> kept(const QString& key)
    {
        const std::shared_ptr<Slot> slot = slotFor(key, false);
        if (!slot) {
            return nullptr;
        }
        std::lock_guard lock(slot->reading);
        return slot->value;
    }

private:
    struct Slot {
        std::mutex reading;
        bool made = false;
        std::shared_ptr<const T> value;
    };

    std::shared_ptr<Slot> slotFor(const QString& key, bool make)
    {
        std::lock_guard lock(m_mutex);
        std::shared_ptr<Slot> slot = m_files.value(key);
        if (!slot && make) {
            slot = std::make_shared<Slot>();
            m_files.insert(key, slot);
            m_order << key;
            while (m_order.size() > m_capacity) {
                m_files.remove(m_order.takeFirst());
            }
        }
        return slot;
    }

    const int m_capacity;
    std::mutex m_mutex;
    QHash<QString, std::shared_ptr<Slot>> m_files;
    QList<QString> m_order;  // oldest first
};

}  // namespace lumenta
