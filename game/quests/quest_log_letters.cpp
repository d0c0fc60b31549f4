// What the chain hands the players to read: the Alchemist's three journal pages, the note on the dog's
// collar, what is found with her research and the four potion recipes she asks for.

#include "game/quests/quest_log.h"

#include "game/items/items.h"

// Each entry is filled in member order: title, body, signature, the order take_recipe also uses
// when it builds a Letter. Neighbouring string literals are joined with nothing between them, so
// the space before a closing quote is what keeps two words apart, and "\n\n" leaves a blank line
// between paragraphs. The directions in the text have to agree with the objective lines, which
// also say south-west for the apothecary and east ridge for the station. Those lines print the
// number of pages as a literal 3, so a fourth page means changing that text as well as the array
// size.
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

// The body promises behaviour that StrayDog carries out, so the two have to change together: at
// HOME it wanders and turns toward nightmare spiders in range, and warn() makes it bark toward the
// direction it is given. The quoted note is part of the body, which is why its quotation marks are
// escaped. The dash before the Alchemist's name is not an ASCII character, so the file has to keep
// its encoding when it is edited or the text will show garbled. The note sends the reader to
// PAGES, whose last entry names the station she is trapped in.
const QuestLog::Letter QuestLog::COLLAR{
    "The Alchemist's dog",
    "The dog curls up by the fire at once, as if it has always lived here. It lifts its head at every sound "
    "from the woods: when a swarm is coming, it will bark toward the side it comes from.\n\n"
    "A note is tied to its collar: \"If you find her, she is mine. I am trapped somewhere in these woods. "
    "My journals are scattered between the trees; follow them, and they will lead you to me. — the "
    "Alchemist\"",
    ""};

// The closing line gives the same order as objectives() does while carrying_research is set, the
// station is not built and the Alchemist is no longer WAITING. While she still waits behind the
// webs, the panel shows at most the webs or the journals line, even with the research in hand, so
// then this text is what tells the players where it goes. The way to the ruins is told earlier, in
// the second entry of PAGES, and markers() drops the ruins marker as soon as carrying_research is
// true.
const QuestLog::Letter QuestLog::RESEARCH_NOTE{
    "The Alchemist's research",
    "Among the broken walls of the apothecary lie her notebook, thick with recipes and sketches of the "
    "night sky, and a small alembic still stained with something that glows faintly amber.\n\n"
    "Bring it to the Alchemist by the fire.",
    ""};

// Each body tells the potion's effect as the pack shows it: haste at a cost in health, half the harm for
// a while, mending that holds even in the Nightmare, and harder blows for harder knocks.
const std::array<QuestLog::Recipe, 4> QuestLog::RECIPES{{
    {Items::SPEED_POTION,
     "speed potion",
     {-2700.0f, -300.0f},
     "the far west woods",
     3,
     1,
     NightmareSpider::NORMAL,
     "A recipe for haste",
     "The Alchemist, in a hurry",
     {"A speed potion: bitterleaf and crushed beetle shell, and your legs will outrun your fear.",
      "I hid the recipe in the far west woods. A few of those creatures have taken to guarding it."},
     "Steep a handful of bitterleaf in boiling water until it turns black, then stir in the crushed shell "
     "of a night beetle. Drunk at once, it makes the legs half again as quick for five seconds, but it "
     "burns through the body: two health are lost every second it lasts.",
     {"Haste in a bottle! Now you can outrun them, if only for a moment.",
      "I will brew a few and leave them in the woods for you to find."}},
    {Items::STONESKIN_POTION,
     "stoneskin tonic",
     {600.0f, -1900.0f},
     "the deep north",
     4,
     1,
     NightmareSpider::NORMAL,
     "A recipe for stoneskin",
     "The Alchemist, second notebook",
     {"Next, a stoneskin tonic: ground river stone and pine resin, and the skin turns hard as bark.",
      "Its recipe lies in the deep north, and more of those things watch over it."},
     "Grind a river stone to dust and melt it into warm pine resin with a pinch of salt. The tonic hardens "
     "the skin for twenty seconds: every blow that lands does only half its harm.",
     {"Stoneskin! With this, their bites will only graze you.",
      "I will set bottles of it out among the trees as I brew them."}},
    {Items::MENDING_POTION,
     "mending draught",
     {2900.0f, 1500.0f},
     "the far south-east",
     4,
     2,
     NightmareSpider::HARD,
     "A recipe for mending",
     "The Alchemist, a steadier hand",
     {"A mending draught: moss, honey and ash, to close wounds while you still stand.",
      "I left the recipe in the far south-east, and a fierce nest has grown around it."},
     "Boil green moss with wild honey and stir in a spoon of fire ash. The draught knits wounds as it is "
     "drunk: five health come back every second for ten seconds, and it mends even inside the Nightmare, "
     "where nothing else will.",
     {"The mending draught. It heals even in the Nightmare, where nothing else does.",
      "I will brew it too, and leave some in the woods for you."}},
    {Items::FURY_POTION,
     "fury draught",
     {-900.0f, 1900.0f},
     "the deep south",
     5,
     2,
     NightmareSpider::HARD,
     "A recipe for fury",
     "The Alchemist, against her better judgment",
     {"The last one is a fury draught: red cap and bone marrow, and your blows land like hammers.",
      "It is hidden in the deep south, guarded by the worst of them. Be careful."},
     "Simmer red caps with the marrow of an old bone until it foams. For fifteen seconds every blow deals "
     "half again its damage, but the rage leaves no thought of guarding: a quarter more harm is taken.",
     {"Fury. Use it wisely; it leaves you open as much as it makes you strong.",
      "That was the last of my recipes. I will keep brewing, and leave the bottles in the woods."}},
}};
