"""The stories of chapters 1-9: texts, threads and picture places, written out as each chapter's
story source (story.txt) and prose (prose.txt) for the kit.

Chapters 1-8 are episodes with two threads, the hero's (actor 1, scenes 0-5) and the helper's (actor
2, scenes 10-12), started together from hotspot 7 on the chapter's frame. The helper's first page
lets the hero's second page play (it waits on alternative 1 until then); the hero's second page lets
the helper go on; the hero's choice passes only once the helper has done their part, and otherwise
leads to a page that sends the hero back to the choice; the passed choice shows image set 50, the
choice picture finished by a second picture drawn over it; every page names its picture, so that
whatever another thread left on the screen gives way to the one its text tells of; the hero's last
page waits for the helper's last page and closes the chapter through a single choice that invites
the player on, so that the page stays on the screen until the player picks it (a page whose only
choice has no message would move on at once, and the next chapter's opening would replace it
unseen).

The story refers to everything by name, as an author would write it: the scenes and messages by
their parts in the episode (MESSAGES), the pictures by their files pictures/NN-name.png (picture_names,
which build_art.py writes), the panel's hotspots by their roles and hotspot 7 by the place it is.

Chapter 9 is the epilogue: the first Enter or Space after its opening ends the game, so its opening
(frame, panel and the title card of texte5.bin) is its only page. Its story has no threads and its
messages only the prompts the command reader can still show there.

    /usr/bin/python3 demo/art/episodes.py        writes demo/chapterN/story.txt and prose.txt
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.dirname(HERE)

# The control panel's hotspots, the same in every chapter (the panel pictures draw them there), each
# named by its role.
CONTROLS = [
    ("previous_choice", (70, 144, 78, 168)), ("next_choice", (70, 168, 78, 193)),
    ("previous_actor", (56, 144, 65, 168)), ("next_actor", (56, 168, 65, 193)),
    ("continue", (8, 144, 65, 193)), ("confirm", (78, 144, 311, 193)),
]

# Picture numbers of an episode's bank.
HERO_PORTRAIT, HELPER_PORTRAIT, OPENING, CHOICE, OUTCOME, HELPER, ENDING, SETBACK = range(1, 9)


def picture_names(ep):
    """The names of an episode's pictures by number: the portraits by their actors, the others by what
    they show; each is the file pictures/NN-name.png."""
    return {HERO_PORTRAIT: ep["hero"], HELPER_PORTRAIT: ep["helper"], OPENING: "opening", CHOICE: "choice",
            OUTCOME: "outcome", HELPER: "helper", ENDING: "ending", SETBACK: "setback"}


# An episode's messages in order from 4, each a key of its texts, its name and its kind in the prose.
MESSAGES = [("opening", "opening", ""), ("second", "approach", ""), ("asks", "question", " asks"),
            ("right", "right_way", " choice"), ("wrong", "wrong_way", " choice"), ("setback", "setback", ""),
            ("outcome", "outcome", ""), ("ending", "ending", " asks"), ("helper1", "helper_spots", ""),
            ("helper2", "helper_prepares", ""), ("helper3", "helper_finishes", ""), ("on", "go_on", " choice")]

EPISODES = {
    1: dict(
        title="The Gull and the Chart", hero="wren", helper="pip",
        place="fish_stall", hotspot=(152, 60, 215, 115),
        places={OPENING: (16, 16), CHOICE: (160, 16), HELPER: (16, 24), ENDING: (96, 24), SETBACK: (24, 40)},
        flags=("thief_seen", "on_the_roof", "sprat_bought", "chart_dropped"),
        texts={
            "opening": "Dusk at Brindle market. A gust tears Captain Sela's sea chart out of Wren's hands, and a big grey gull flies off with it!",
            "second": "Wren climbs the fish barrels up to the roof. The gull glares at her with the chart under its yellow feet.",
            "asks": "The gull puffs itself up and screeches. How can Wren get the chart back?",
            "right": "Hold out a fish to the gull.",
            "wrong": "Snatch the chart and run.",
            "setback": "The gull snaps at Wren's hands and will not let go of its prize. She backs off to think again.",
            "outcome": "Snap! The gull drops the chart, grabs the fish and flaps away over the roofs. The chart flutters down.",
            "ending": "Captain Sela smooths out the chart. \"Not a tear in it! At dawn we sail for Fennick.\"",
            "helper1": "Pip points at the fish stall. \"There! The thief is sitting up on that roof!\"",
            "helper2": "Pip buys a fat silver sprat from the fishwife for a copper and throws it up to Wren.",
            "helper3": "Pip runs under the roof and catches the chart just before it lands in a puddle.",
            "on": "Sail for Fennick at dawn.",
        },
    ),
    2: dict(
        title="The Goat on the Ledge", hero="wren", helper="ada",
        place="farm_gate", hotspot=(200, 56, 263, 115),
        places={OPENING: (16, 16), CHOICE: (176, 16), HELPER: (16, 32), ENDING: (88, 24), SETBACK: (32, 48)},
        flags=("bleat_heard", "ledge_found", "apples_picked", "goat_down"),
        texts={
            "opening": "Fennick Hill at sunset. Farmer Ada's best goat, Nibs, has run off, and Wren has promised to help find her.",
            "second": "Wren follows the bleating up the rocks. There is Nibs, stuck on a ledge above a long drop!",
            "asks": "Nibs trembles on the narrow ledge. How can Wren get her down?",
            "right": "Coax her with a red apple.",
            "wrong": "Climb up and pull her down.",
            "setback": "Nibs backs away from Wren, further along the ledge. Better not frighten her like that.",
            "outcome": "Nibs sniffs, steps down onto the big rock, then hops to the grass, munching happily.",
            "ending": "Ada hugs her goat. \"Stay for supper!\" From the hill Wren sees the sea far away, silver in the moonlight.",
            "helper1": "Ada stops by the old wall. \"Hush! That is Nibs bleating, up by the crags!\"",
            "helper2": "Ada fills her apron with red apples from the orchard. \"Nibs can never say no to these.\"",
            "helper3": "Ada ties a rope to Nibs's collar. \"Home you go, you silly old thing.\"",
            "on": "Stay for supper.",
        },
    ),
    3: dict(
        title="The Sunken Bell", hero="tib", helper="wren",
        place="rowboat", hotspot=(176, 64, 247, 107),
        places={OPENING: (16, 16), CHOICE: (152, 24), HELPER: (16, 32), ENDING: (96, 16), SETBACK: (40, 40)},
        flags=("bell_spotted", "hook_down", "rope_tied", "bell_up"),
        texts={
            "opening": "In last winter's storm the bell of the harbour chapel fell into the sea. Today Tib and Wren row out to find it.",
            "second": "Tib lowers the long iron hook into the green water. Clunk! It catches on something big.",
            "asks": "The rope is tight. The bell is heavy. How should Tib bring it up?",
            "right": "Haul on the rope together.",
            "wrong": "Pull hard on the rope alone.",
            "setback": "Tib pulls until his face goes red, but the bell will not move. The boat only tips.",
            "outcome": "Heave! Heave! Out of the water rises the bell, dripping with weed and starfish.",
            "ending": "That evening the bell rings again over the harbour, and the whole town comes out to listen.",
            "helper1": "Wren leans over the side with a glass-bottomed bucket. \"I see it! Down there, green with weed!\"",
            "helper2": "Wren ties the rope to the boat with a double knot, the way her grandfather taught her.",
            "helper3": "Wren and Tib set the bell in the middle of the boat, so it will not tip on the way home.",
            "on": "Listen to the bell.",
        },
    ),
    4: dict(
        title="The Star Tower", hero="wren", helper="orla",
        place="tower", hotspot=(208, 32, 263, 107),
        places={OPENING: (16, 16), CHOICE: (160, 16), HELPER: (16, 24), ENDING: (96, 24), SETBACK: (32, 40)},
        flags=("dome_open", "clock_wound", "lens_clean", "comet_seen"),
        texts={
            "opening": "On the hill above Harrow stands the Star Tower. Tonight a comet will pass, and Doctor Orla has asked Wren to help.",
            "second": "Wren winds the clockwork that turns the great telescope, until it follows the stars.",
            "asks": "The sky is full of stars. Where should Wren point the telescope?",
            "right": "Low in the east, by the hills.",
            "wrong": "Straight up, at the moon.",
            "setback": "The telescope shows only blur and dust. Something is wrong with it, or with where it looks.",
            "outcome": "And there it is: the comet, with a long tail of silver light across the dark!",
            "ending": "Doctor Orla draws the comet into her great book. \"We shall call it Wren's Comet,\" she says.",
            "helper1": "Doctor Orla turns the big wheel, and with a rumble the dome opens to the night.",
            "helper2": "Doctor Orla polishes the telescope lens with a silk cloth. \"Now it will see clearly.\"",
            "helper3": "Doctor Orla checks her star charts. \"Yes! It comes back every eighty years!\"",
            "on": "Write the comet into the book.",
        },
    ),
    6: dict(
        title="The Ice Ferry", hero="olin", helper="wren",
        place="ferry", hotspot=(168, 72, 247, 107),
        places={OPENING: (16, 16), CHOICE: (152, 24), HELPER: (16, 24), ENDING: (96, 24), SETBACK: (40, 40)},
        flags=("ice_seen", "pole_ready", "lamp_lit", "ferry_free"),
        texts={
            "opening": "Winter. Grandpa Olin takes the ferry across the frozen inlet to fetch medicine from Pellam.",
            "second": "Halfway across the ferry stops with a crunch. Ice all around! Olin takes up the long pole.",
            "asks": "The ferry is stuck fast and night is falling. What should Olin do?",
            "right": "Break the ice ahead with the pole.",
            "wrong": "Rock the ferry from side to side.",
            "setback": "The ferry creaks and sways, but the ice holds it tight. That will not do.",
            "outcome": "Crack! The ice splits in a long black line, and the ferry slides forward into open water.",
            "ending": "At Pellam the doctor hands over the medicine. \"You came through the ice? Brave old man!\"",
            "helper1": "Wren wipes the frost from the window. \"Grandpa, the water is turning white!\"",
            "helper2": "Wren lights the ferry's lamp, so Olin can see the cracks in the ice ahead.",
            "helper3": "Wren pushes the loose floes away with an oar as the ferry moves on.",
            "on": "Bring the medicine home.",
        },
    ),
    7: dict(
        title="The Clockwork Fair", hero="pip", helper="bram",
        place="carousel", hotspot=(184, 40, 255, 115),
        places={OPENING: (16, 16), CHOICE: (160, 16), HELPER: (16, 32), ENDING: (96, 24), SETBACK: (40, 40)},
        flags=("key_found", "cover_off", "gears_oiled", "music_on"),
        texts={
            "opening": "The Clockwork Fair has come to Harrow! But the great carousel stands still, and the children wait.",
            "second": "Pip crawls under the carousel and lifts off the cover. Inside: gears, springs and a big brass key.",
            "asks": "The big key sticks. How should Pip wind the carousel?",
            "right": "Turn the key slowly, click by click.",
            "wrong": "Hit the key with a hammer.",
            "setback": "The gears squeal and grind, and the key will not turn. The old clockwork is far too dry.",
            "outcome": "Click, click, click... With a whirr the carousel turns, and its music box starts to play!",
            "ending": "All evening the horses go round. Bram lets Pip ride for free, as often as he likes.",
            "helper1": "Bram the clockmaker pats his pockets. \"Where is my winding key? Ah, here it is!\"",
            "helper2": "Bram oils every gear with his long-nosed can. \"Old clockwork is always thirsty.\"",
            "helper3": "Bram closes the cover and bows to the crowd. \"Ladies and gentlemen: the carousel!\"",
            "on": "Ride the carousel.",
        },
    ),
    8: dict(
        title="The Storm", hero="sela", helper="wren",
        place="ship", hotspot=(160, 40, 239, 115),
        places={OPENING: (16, 16), CHOICE: (152, 16), HELPER: (16, 24), ENDING: (96, 24), SETBACK: (40, 40)},
        flags=("storm_seen", "hatches_shut", "rope_fast", "sail_reefed"),
        texts={
            "opening": "Homeward bound, the Gull meets a storm. Black clouds roll over the sea and the waves grow tall.",
            "second": "Captain Sela shouts orders into the wind. The sailors close every hatch on the deck.",
            "asks": "The wind tears at the big sail. What should the captain order?",
            "right": "Reef the sail, make it small!",
            "wrong": "Full sail, to outrun the storm!",
            "setback": "The mast groans and a rope snaps like a whip. Sela shouts: \"Hold! Not like that!\"",
            "outcome": "The sailors pull in the sail. The Gull rides the waves, steady as a gull on the water.",
            "ending": "By morning the storm has blown away. Far ahead, the light of Cape Wendle blinks a welcome.",
            "helper1": "Wren spots the storm first from the crow's nest. \"Black clouds ahead, Captain!\"",
            "helper2": "Wren and Pip tie the loose ropes fast, every one, with good sailor's knots.",
            "helper3": "Wren holds the wheel with the captain until the worst of the storm has passed.",
            "on": "Sail on for home.",
        },
    ),
}


def story_source(n, ep):
    hero, helper = ep["hero"], ep["helper"]
    f_help1, f_hero2, f_help2, f_outcome = ep["flags"][:4]
    f_help3 = "helper_done"
    pl, pic = ep["places"], picture_names(ep)
    at = lambda p: f"picture {pic[p]} at {pl[p][0]},{pl[p][1]}"
    x1, y1, x2, y2 = ep["hotspot"]
    lines = [
        f"# Chapter {n}, \"{ep['title']}\": {hero} (actor 1) and {helper} (actor 2).",
        "# Made by art/episodes.py.",
        "",
    ]
    for i, f in enumerate((f_help1, f_hero2, f_help2, f_outcome, f_help3), start=1):
        lines.append(f"flag {f} {i}")
    lines += [
        "",
        f"actor 1 {hero} first-scene opening",
        f"actor 2 {helper} first-scene helper_spots",
        "",
        "# the choice picture, finished by its outcome drawn over it",
        "image-set 50",
        f"  picture {pic[CHOICE]} at {pl[CHOICE][0]},{pl[CHOICE][1]}",
        f"  picture {pic[OUTCOME]} at {pl[CHOICE][0]},{pl[CHOICE][1]}",
        "",
        "# the control panel",
    ]
    for h, (name, (a, b, c, d)) in enumerate(CONTROLS, start=1):
        lines.append(f"hotspot {h} {name} at {a},{b} to {c},{d}")
    lines += [
        f"hotspot 7 {ep['place']} at {x1},{y1} to {x2},{y2} actors {hero} {helper}",
        "",
        f"# {hero}'s thread",
        "scene 0 opening",
        f"  show message opening {at(OPENING)}",
        f"  choice pass {hero}:approach",
        "scene 1 approach",
        f"  requires {f_help1}",
        f"  show message approach {at(CHOICE)}",
        f"  otherwise message opening {at(OPENING)}",
        f"  sets {f_hero2}",
        f"  choice pass {hero}:question",
        "scene 2 question",
        f"  show message question {at(CHOICE)}",
        f"  choice message right_way requires {f_help2} pass {hero}:outcome fail {hero}:setback",
        f"  choice message wrong_way pass {hero}:setback",
        "scene 3 setback",
        f"  show message setback {at(SETBACK)}",
        f"  choice pass {hero}:question",
        "scene 4 outcome",
        "  show message outcome picture 50",
        f"  sets {f_outcome}",
        f"  choice pass {hero}:ending",
        "scene 5 ending",
        f"  requires {f_help3}",
        f"  show message ending {at(ENDING)}",
        "  otherwise message outcome picture 50",
        f"  choice message go_on pass {hero}:end",
        "",
        f"# {helper}'s thread",
        "scene 10 helper_spots",
        f"  show message helper_spots {at(HELPER)}",
        f"  sets {f_help1}",
        f"  choice pass {helper}:helper_prepares",
        "scene 11 helper_prepares",
        f"  requires {f_hero2}",
        f"  show message helper_prepares {at(HELPER)}",
        f"  otherwise message helper_spots {at(HELPER)}",
        f"  sets {f_help2}",
        f"  choice pass {helper}:helper_finishes",
        "scene 12 helper_finishes",
        f"  requires {f_outcome}",
        "  show message helper_finishes picture 50",
        f"  otherwise message helper_prepares {at(HELPER)}",
        f"  sets {f_help3}",
        f"  choice pass {helper}:0",
    ]
    return "\n".join(lines) + "\n"


PROMPTS = ["[2 done] raw", "{at 20,10}Press a key to go on.",
           "[3 slot] raw", "{at 20,10}Save or load: which slot?{nl}Type 0-9, Esc cancels >"]

EPILOGUE = 9
EPILOGUE_TITLE = "Home Again"


def epilogue_story():
    return "\n".join([
        f"# Chapter {EPILOGUE}, \"{EPILOGUE_TITLE}\": the epilogue. Its opening is the last page; the next",
        "# Enter or Space shows the ending wherever the pointer is, so no thread, hotspot or picture is",
        "# needed. Made by art/episodes.py.",
    ]) + "\n"


def epilogue_prose():
    out = [f"# Chapter {EPILOGUE}, \"{EPILOGUE_TITLE}\": only the prompts of saving and loading can show here."]
    return "\n".join(out + PROMPTS) + "\n"


def prose(n, ep):
    t = ep["texts"]
    out = [f"# Chapter {n}, \"{ep['title']}\". Made by art/episodes.py.", "[1 title]", ep["title"]] + PROMPTS
    for i, (key, name, kind) in enumerate(MESSAGES, start=4):
        out += [f"[{i} {name}]{kind}", t[key]]
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    for n, ep in EPISODES.items():
        d = os.path.join(GAME, f"chapter{n}")
        os.makedirs(d, exist_ok=True)
        open(os.path.join(d, "story.txt"), "w").write(story_source(n, ep))
        open(os.path.join(d, "prose.txt"), "w").write(prose(n, ep))
    d = os.path.join(GAME, f"chapter{EPILOGUE}")
    open(os.path.join(d, "story.txt"), "w").write(epilogue_story())
    open(os.path.join(d, "prose.txt"), "w").write(epilogue_prose())
