// Named notices between parts of the game that do not know each other ("movie_show").
// Each observer belongs to an owner and goes away with it: once the owner has expired it is never
// called and its function (with whatever it captured) is released. Main thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class NotificationCenter {
public:
    using Handler = std::function<void(const std::string& name, void* data)>;

    static NotificationCenter& get();

    void addObserver(std::weak_ptr<const void> owner, const std::string& name, Handler fn);
    // Both also work from the owner's destructor, where weak_from_this() has already expired.
    void removeObserver(const std::weak_ptr<const void>& owner, const std::string& name);
    void removeAllObservers(const std::weak_ptr<const void>& owner);
    // Calls the observers of name registered before the call, in order of registration. They may
    // add, remove or post meanwhile; one removed meanwhile is not called.
    void post(const std::string& name, void* data = nullptr);
    size_t observerCount() const { return mObservers.size(); }  // registrations held right now

private:
    struct Observer {
        std::weak_ptr<const void> owner;
        std::string name;
        std::shared_ptr<Handler> fn;  // shared so that a running handler outlives its removal
        bool removed = false;
    };
    template <class Pred> void removeIf(Pred pred);

    std::vector<std::shared_ptr<Observer>> mObservers;
};

}  // namespace eng
