// What the chain hands the players to read: the Alchemist's three journal pages, the note on the dog's
// collar and what is found with her research.

#include "game/quests/quest_log.h"

const std::array<QuestLog::Letter, 3> QuestLog::PAGES{{
    {"A page pinned to a stump",
     "If you are reading this, you are alive, and that is more than most can say in these woods. I am the "
     "valley's alchemist, or I was, before the dark came down between the trees.\n\n"
     "My dog ran off on the first night. If you find her, be kind; she is braver than I am.\n\n"
     "Whatever you do, keep a fire. The creatures hate its light and will not cross into it.",
     "The Alchemist, third night"},
    {"A journal on the forest floor",
     "The Nightmare feeds on the long dark. Every hour of night it gathers strength, and every dawn it "
     "draws back a little weaker.\n\n"
     "I have been working on a tincture that should hurry the dawn along. Burnt over a fire, it thins the "
     "night itself.\n\n"
     "My notes are at the old apothecary in the south-west of the valley. I could not carry them.",
     "The Alchemist, seventh night"},
    {"A page by a barricaded door",
     "I am trapped. The creatures spun their webs over the door of the logging station on the east ridge, "
     "and I am inside with no blade to cut them.\n\n"
     "If anyone finds this: break the webs and get me out. Then bring my research home from the ruins, "
     "and I will finish what I started.",
     "The Alchemist, last page"},
}};

const QuestLog::Letter QuestLog::COLLAR{
    "The Alchemist's dog",
    "The dog curls up by the fire at once, as if it has always lived here. It lifts its head at every sound "
    "from the woods: when a swarm is coming, it will bark toward the side it comes from.\n\n"
    "A note is tied to its collar: \"If you find her, she is mine. I am trapped somewhere in these woods. "
    "My journals are scattered between the trees; follow them, and they will lead you to me. — the "
    "Alchemist\"",
    ""};

const QuestLog::Letter QuestLog::RESEARCH_NOTE{
    "The Alchemist's research",
    "Among the broken walls of the apothecary lie her notebook, thick with recipes and sketches of the "
    "night sky, and a small alembic still stained with something that glows faintly amber.\n\n"
    "Bring it to the Alchemist by the fire.",
    ""};
