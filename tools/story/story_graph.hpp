// One follower's story as a Graphviz graph: the thread posts (notes) and the choice sets (boxes)
// they offer, each choice an arrow to the answer it brings, coloured by how it moves the fire
// gauge (cool blue −5, warm orange +2, hot red +5), blocks and ends drawn as their own stops with
// the gauges an end can be picked at. What no route reaches is drawn grey and dashed.
#pragma once
#include <string>

#include "engine/value.hpp"
#include "state/story_routes.hpp"

namespace story_tool {

class StoryGraph {
public:
    StoryGraph(const eng::Value& story, int follower);  // the story must pass checkStory
    std::string dot() const;                             // the graph in Graphviz's language

private:
    void posts(std::string& out) const;
    void sets(std::string& out) const;
    void choice(std::string& out, int branch, int position) const;
    std::string endStop(int branch, int position) const;
    std::string setLabel(int branch) const;

    eng::Value mStory;
    int mFollower;
    state::StoryRoutes mRoutes;
};

}  // namespace story_tool
