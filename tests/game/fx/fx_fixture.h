#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/variant.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"
#include "game/network/session.h"

// A session that keeps what the kits hand over instead of sending it anywhere.
class RecordingSession : public Session {
public:
    struct Mirrored {
        StringName kind;
        Node* host;
        Vector2 position;
        Array args;
    };
    struct UiSound {
        StringName cue;
        double volume_db, pitch, pitch_jitter;
    };
    void mirror(const StringName& kind, Node* host_node, const Vector2& position,
                const Array& args) override {
        mirrored.push_back({kind, host_node, position, args});
    }
    void send_ui_sound(const StringName& cue, double volume_db, double pitch, double pitch_jitter) override {
        ui_sounds.push_back({cue, volume_db, pitch, pitch_jitter});
    }
    std::vector<Mirrored> mirrored;
    std::vector<UiSound> ui_sounds;
};

// A session as a co-op guest's game has it: the world's fields arrive, its rules are the host's.
class ClientSession : public RecordingSession {
public:
    bool is_client() const override { return true; }
};

// A co-op client's session that keeps the commands it would send to the host.
class CommandingClient : public ClientSession {
public:
    struct Sent {
        String kind;
        Array args;
    };
    void command(const String& kind, const Array& args) override { sent.push_back({kind, args}); }
    void send_input_frame(const Array& frame) override { frames.push_back(frame); }
    std::vector<Sent> sent;
    std::vector<Array> frames;
};

// A world's entity container on a real tree, advanced frame by frame.
class FxTest : public testing::Test {
protected:
    void SetUp() override {
        entities = new Node2D();
        entities->set_name("Entities");
        tree.get_root()->add_child(entities);
    }

    // Stands a recording session in for the service, as the co-op layer would be found.
    RecordingSession* record_session() {
        auto* session = new RecordingSession();
        session->set_name("Session");
        tree.get_root()->add_child(session);
        return session;
    }

    void run(double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += FRAME) tree.advance(FRAME);
    }

    template <class T>
    std::vector<T*> all(Node* under = nullptr) const {
        std::vector<T*> found;
        for (Node* child : (under ? under : entities)->get_children())
            if (auto* t = dynamic_cast<T*>(child); t && !child->is_queued_for_deletion()) found.push_back(t);
        return found;
    }

    static constexpr double FRAME = 1.0 / 60.0;
    SceneTree tree;
    Node2D* entities = nullptr;
};
