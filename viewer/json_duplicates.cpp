#include "json_duplicates.h"

#include <set>
#include <vector>

#include "excerpt.h"

namespace viewer {
namespace {

// Where the parser is: one level per open object or array, for an object the keys seen
// and the latest, for an array the next element's index. A level keeps no path of its
// own, so memory stays linear in the text however deep it nests; a path is put
// together only for a message.
class KeyTracker {
public:
    bool OnEvent(Json::parse_event_t event, const Json& parsed) {
        bool startsValue = event == Json::parse_event_t::object_start ||
                           event == Json::parse_event_t::array_start ||
                           event == Json::parse_event_t::value;
        if (startsValue && ++values_ > kMaxJsonValues)
            throw SceneError(Excerpt(ChildPath(), 100) + ": the scene holds more than " +
                             std::to_string(kMaxJsonValues) + " values");
        switch (event) {
            case Json::parse_event_t::object_start: Open(false); break;
            case Json::parse_event_t::array_start: Open(true); break;
            case Json::parse_event_t::key: OnKey(parsed.get<std::string>()); break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                levels_.pop_back();
                ValueDone();
                break;
            case Json::parse_event_t::value: ValueDone(); break;
        }
        return true;
    }

private:
    struct Level {
        bool isArray = false;
        size_t index = 0;
        std::string key;
        std::set<std::string> keys;
    };

    void Open(bool isArray) {
        if (levels_.size() >= kMaxJsonNesting)
            throw SceneError(Excerpt(ChildPath(), 100) + ": nested deeper than " +
                             std::to_string(kMaxJsonNesting) + " objects and arrays");
        Level level;
        level.isArray = isArray;
        levels_.push_back(std::move(level));
    }

    // The path of the value the parser reads next.
    std::string ChildPath() const {
        std::string path;
        for (const Level& level : levels_) {
            if (level.isArray)
                path += "[" + std::to_string(level.index) + "]";
            else
                path = JsonPathTo(path, level.key);
        }
        return path;
    }

    void OnKey(const std::string& key) {
        Level& level = levels_.back();
        // Stored before the check so that ChildPath names the repeated key.
        level.key = key;
        if (!level.keys.insert(key).second)
            throw SceneError(ChildPath() + ": the key appears twice in one object");
    }

    void ValueDone() {
        if (!levels_.empty() && levels_.back().isArray) ++levels_.back().index;
    }

    std::vector<Level> levels_;
    size_t values_ = 0;
};

}  // namespace

Json ParseWithoutDuplicateKeys(const std::string& text) {
    KeyTracker tracker;
    return Json::parse(text, [&tracker](int, Json::parse_event_t event, Json& parsed) {
        return tracker.OnEvent(event, parsed);
    });
}

}  // namespace viewer
