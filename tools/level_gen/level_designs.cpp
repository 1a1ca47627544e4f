// The levels. Widths below are clear room between walls (k road cells: k + 0.6 m); the car is
// 4.2 x 1.8 m and turns in a circle of about 10 m, so corners get at least 4 cells and early
// ones 7 or more.
#include "tools/level_gen/level_designs.h"

#include "tools/level_gen/level_composer.h"

#include <initializer_list>

namespace velmoro::tools {
namespace {

// Map rows; a row written "text*N" stands for N copies of text.
std::vector<std::string> rows(std::initializer_list<std::string> lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        // The last star counts, and what follows it must be a number, or std::stoi throws.
        // "=.........=*4" becomes four equal rows, and a count of 0 gives none. A star therefore
        // cannot be used as a map cell.
        const auto star = line.rfind('*');
        if (star == std::string::npos) {
            out.push_back(line);
            continue;
        }
        const int count = std::stoi(line.substr(star + 1));
        for (int i = 0; i < count; ++i) out.push_back(line.substr(0, star));
    }
    return out;
}

// The maps are drawn one row a line, and kept so.
// clang-format off

// Tutorial: a straight road between soft rails, with the brake, steer and camera markers.
LevelBuilder level1() {
    // As in the other maps here, the top row is the far end, one character is one metre, and the
    // route is given in metres from S, x to the right and z up the map.
    LevelBuilder b(1, rows({
        "===========",
        "=.........=*4",
        "=....F....=",
        "=.........=*6",
        "=....C....=",
        "=.........=*5",
        "=....^....=",
        "=.........=*6",
        "=....T....=",
        "=.........=*5",
        "=....^....=",
        "=.........=*6",
        "=....B....=",
        "=.........=*5",
        "=....^....=",
        "=.........=*4",
        "=....S....=",
        "=.........=*3",
        "===========",
    }));
    // Each marker spans the road: nine cells plus 0.6 make 9.6.
    b.marker(Marker::Brake, b.at('B'), 0.0f, 9.6f);
    b.marker(Marker::Steer, b.at('T'), 0.0f, 9.6f);
    b.marker(Marker::Camera, b.at('C'), 0.0f, 9.6f);
    // The third value is the slot's height above the ground and the fourth its width; most levels
    // leave both at their defaults.
    b.finish(b.at('F'), 0.0f, 0.0f, 2.4f);
    // Counting the rows with their repeats, F is 44 above S. The route ends 1.2 beyond it, so
    // adding or removing a row below F means changing this number too.
    b.route({go(0, 45.2, 4)});
    return b;
}

// Walls now end the level: a straight run between them into a bay between two parked cars.
LevelBuilder level2() {
    // The wider bay has two columns more on each side than the road, and F stays in the same
    // column as S, so the car can run straight in. The parked cars stand three cells left and
    // right of F.
    LevelBuilder b(2, rows({
        "#############",
        "#...........#*4",
        "#..p..F..p..#",
        "#...........#*3",
        "###.......###",
        "  #.......#*5",
        "  #c.....c#",
        "  #.......#*3",
        "  #...^...#",
        "  #.......#*5",
        "  #c.....c#",
        "  #.......#*3",
        "  #...^...#",
        "  #.......#*5",
        "  #...S...#",
        "  #.......#*3",
        "  #########",
    }));
    b.finish(b.at('F'), 0.0f);
    // F is 30 rows above S, so the one point again lies 1.2 past the slot on a straight line from
    // the start.
    b.route({go(0, 31.2, 4)});
    return b;
}

// The first corner: a wide right-hand turn.
LevelBuilder level3() {
    LevelBuilder b(3, rows({
        "###########################",
        "#.................c...c...#",
        "#.........................#*2",
        "#.....>.........F.........#",
        "#.........................#*2",
        "#.................c...c...#",
        "#.......###################",
        "#.......#*4",
        "#...^...#",
        "#.......#*6",
        "#...^...#",
        "#.......#*5",
        "#...S...#",
        "#.......#*3",
        "#########",
    }));
    // The slot faces 90 degrees, east, because the car arrives from the left of the map after its
    // turn.
    b.finish(b.at('F'), 90.0f);
    // The corner is taken at the point (0, 22), level with F at (12, 22). The last point
    // overshoots along x this time, since that is the way the car is heading.
    b.route({go(0, 16, 4),
             go(0, 22, 3),
             go(13.2, 22, 3)});
    return b;
}

// Cones now: gates of cones from alternate sides make the car weave.
LevelBuilder level4() {
    LevelBuilder b(4, rows({
        "###########",
        "#.........#*2",
        "#....F....#",
        "#.........#*5",
        "#ccccc....#",
        "#.........#*10",
        "#....ccccc#",
        "#.........#*10",
        "#ccccc....#",
        "#.........#*5",
        "#....^....#",
        "#.........#*4",
        "#....S....#",
        "#.........#*3",
        "###########",
    }));
    b.finish(b.at('F'), 0.0f);
    // The cone rows stand at z 11, 22 and 33. The first and third cover x -4 to 0 and the second 0
    // to 4, so the route holds 2.5, then -2.5, then 2.5. It is on each side before the row and
    // leaves it only after, which uses the ten free rows between to cross over.
    b.route({go(0, 6, 4),
             go(2.5, 10, 3.5),
             go(2.5, 13, 3.5),
             go(-2.5, 20, 3.5),
             go(-2.5, 24, 3.5),
             go(2.5, 31, 3.5),
             go(2.5, 35, 3.5),
             go(0, 40.2, 3)});
    return b;
}

// A ramp up onto a bridge and down again, then a left turn.
LevelBuilder level5() {
    LevelBuilder b(5, rows({
        "###############################",
        "#.............................#*3",
        "#...F......<.......<..........#",
        "#.............................#*3",
        "#######################.......#",
        "                      #.......#*6",
        "                      #...D...#",
        "                      #.......#*21",
        "                      #...R...#",
        "                      #.......#*5",
        "                      #...S...#",
        "                      #.......#*3",
        "                      #########",
    }));
    // R is the foot of the ramp up and D the foot of the ramp down, which faces back at 180
    // degrees. They are 22 rows apart, just the ramp's 6, the deck's 10 and the other ramp's 6.
    // The deck is placed by its middle, 6 + 5 = 11 from R. Changing the rows between R and D opens
    // a gap or an overlap.
    const Spot foot = b.at('R');
    b.ramp(foot, 0.0f, 6.0f, 7.2f, 1.2f);
    b.deck(along(foot, 0.0f, 11.0f), 0.0f, 10.0f, 7.2f, 1.2f);
    b.ramp(b.at('D'), 180.0f, 6.0f, 7.2f, 1.2f);
    b.finish(b.at('F'), 270.0f);
    // F lies at (-22, 39), reached heading west, so the last point has the smaller x.
    b.route({go(0, 33, 4),
             go(0, 39, 3),
             go(-23.2, 39, 3)});
    return b;
}

// A U-turn round the end of a wall into the lane beside, both 6.6 m wide.
LevelBuilder level6() {
    LevelBuilder b(6, rows({
        "###################",
        "#.................#*8",
        "###......#......###",
        "  #......#......#*2",
        "  #..^...#..v...#",
        "  #......#......#*8",
        "  #..^...#..F...#",
        "  #......#......#*4",
        "  #..S...#......#",
        "  #......#......#*4",
        "  ###############",
    }));
    // The car comes back down the map, so the slot faces 180 degrees.
    b.finish(b.at('F'), 180.0f);
    // Both lanes are six cells wide and so have no middle column: their middles are at x 0.5 and
    // 7.5, while S and F stand half a cell to the left. The dividing wall is at x 4 and ends at z
    // 17. The arc passes well above it, at z 24.2, to leave room for the turn.
    b.route({go(0.5, 16, 4),
             go(0.2, 20.5, 3),
             go(1.3, 23.6, 3),
             go(4, 24.2, 3),
             go(6.7, 23.6, 3),
             go(7.8, 20.5, 3),
             go(7.5, 16, 3),
             go(7, 3.8, 3)});
    return b;
}

// A container yard: the containers are safe to brush, the cones between them are not.
LevelBuilder level7() {
    LevelBuilder b(7, rows({
        "###########################",
        "#.........................#*3",
        "#..F.......<........<.....#",
        "#.........................#*6",
        "#.........................#",
        "#............c............#",
        "#.........................#*2",
        "#....>..........>.........#",
        "#.........................#*2",
        "#........c................#",
        "#.........................#*2",
        "#.........................#",
        "#..............c..........#",
        "#.........................#*2",
        "#.......<..........<......#",
        "#.........................#*2",
        "#.....c...................#",
        "#.........................#*2",
        "#.........................#",
        "#.................c.......#",
        "#.........................#*2",
        "#...S.....>..........>....#",
        "#.........................#*3",
        "###########################",
    }), 45.0f);  // turned toward the finish, so the chase camera shows it
    // Partitions of three containers each, from alternate sides, leaving 7 m to go round.
    const float left[] = {-0.7f, 5.4f, 11.5f};
    // Counted from the right-hand wall inwards, as the left row is from the left, with the same
    // step of 6.1 between containers.
    const float right[] = {18.7f, 12.6f, 6.5f};
    // The z of each partition, ten metres apart; the lanes between them are where the arrows are
    // drawn, at z 10 and 20.
    const float rowsAt[] = {5.0f, 15.0f, 25.0f};
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < 3; ++i) {
            // Partitions 0 and 2 start at the left wall and partition 1 at the right, so the
            // openings alternate and the car has to sweep across the yard each time.
            const float x = p % 2 == 0 ? left[i] : right[i];
            // The last value runs from 0 to 8, a different one for each container.
            b.container({x, rowsAt[p]}, 90.0f, p * 3 + i);
        }
    }
    b.finish(b.at('F'), 270.0f);
    // The route rounds the first partition on the right at (19, 5), the second on the left at
    // (-0.2, 15) and the third on the right at (19, 25). It slows to 3 at these ends and drives
    // the lanes between at 3.5.
    b.route({go(8, 0, 4),
             go(16, 0, 3.5),
             go(18.5, 2, 3),
             go(19, 5, 3),
             go(18, 8.5, 3),
             go(14, 10, 3.5),
             go(4, 10, 3.5),
             go(0.5, 11.5, 3),
             go(-0.2, 15, 3),
             go(0.5, 18.5, 3),
             go(4, 20, 3.5),
             go(14, 20, 3.5),
             go(18, 21.5, 3),
             go(19, 25, 3),
             go(18, 28.5, 3),
             go(14, 30.2, 3.5),
             go(4, 30.5, 3.5),
             go(-2.2, 31, 3)});
    return b;
}

// Bollards that blink when touched narrow the lane to 3.6 m, then a right turn.
LevelBuilder level8() {
    LevelBuilder b(8, rows({
        "#####################",
        "#...................#*2",
        "#.......>.......F...#",
        "#...................#*2",
        "#.....###############",
        "#.....#*4",
        "#o...o#*12",
        "#.....#*2",
        "#..^..#",
        "#.....#*2",
        "#.....###",
        "#.......#*3",
        "#...S...#",
        "#.......#*3",
        "#########",
    }));
    // F is at (12, 29) on the road that leads off to the right, hence the heading of 90.
    b.finish(b.at('F'), 90.0f);
    // The bollard lane's middle is one cell left of S, at x -1. The route moves over by z 7,
    // before the first bollards at z 10, and stays there until past the last at z 21. Only then
    // does it turn.
    b.route({go(0, 3, 4),
             go(-1, 7, 3.5),
             go(-1, 24, 3.5),
             go(-1, 28.5, 3),
             go(13.2, 29, 3)});
    return b;
}

// A field of mines to thread between.
LevelBuilder level9() {
    LevelBuilder b(9, rows({
        "#######################",
        "#.....................#*2",
        "#..........F..........#",
        "#.....................#*6",
        "#......x.......x......#",
        "#.....................#*4",
        "#..x.......x.......x..#",
        "#.....................#*4",
        "#......x.......x......#",
        "#.....................#*4",
        "#..x.......x.......x..#",
        "#.....................#*4",
        "#..........S..........#",
        "#.....................#*4",
        "#######################",
    }));
    // F stands straight above S, but a mine at (0, 5) and another at (0, 15) block the direct
    // line.
    b.finish(b.at('F'), 0.0f);
    // Mines stand at x -8, 0 and 8 in rows 5 and 15, and at -4 and 4 in rows 10 and 20. A straight
    // line at x -2 passes midway between the columns 0 and -4, so it stays two metres from the
    // nearest mine in each row. It goes back to the middle after the last row.
    b.route({go(-2, 3, 3),
             go(-2, 22, 3.5),
             go(0, 28.2, 3)});
    return b;
}

// A jump over a row of mines, then a turn into the slot.
LevelBuilder level10() {
    LevelBuilder b(10, rows({
        "#########################",
        "#.......................#*3",
        "#.........>.........F...#",
        "#.......................#*3",
        "#.......#################",
        "#.......#*14",
        "#...J...#",
        "#.......#*9",
        "#...^...#",
        "#.......#*5",
        "#...S...#",
        "#.......#*3",
        "#########",
    }));
    // J marks the kicker. The spot jump() returns is where the mines go, so they follow the gap if
    // the kicker or the gap's size changes.
    const Spot kicker = b.at('J');
    const Spot gap = b.jump(kicker, 0.0f, 7.2f, 2.6f);
    for (const float x : {-2.5f, 0.0f, 2.5f}) b.mine(along(gap, 0.0f, 0.0f, x));
    b.finish(b.at('F'), 90.0f);
    // The speed is 8 from before the kicker at z 16 until z 27. The drop to 3 comes on the last
    // stretch before the corner at z 35, so the straight part after the jump doubles as braking
    // room.
    b.route({go(0, 13, 8),
             go(0, 27, 8),
             go(0, 31, 3),
             go(0, 35, 3),
             go(17.2, 35, 3)});
    return b;
}

// A barrier arm across the road: wait for it to lift, twice.
LevelBuilder level11() {
    LevelBuilder b(11, rows({
        "###########################",
        "#.........................#*2",
        "#......>........B....F....#",
        "#.........................#*2",
        "#.....#####################",
        "#.....#*11",
        "#..A..#",
        "#.....#*4",
        "#..^..#",
        "#.....#*3",
        "#..S..#",
        "#.....#*3",
        "#######",
    }));
    // The pivot is put three cells to the left of A, in the wall's column, and the arm points
    // along 90 degrees, across the road. Its 5.6 is the clear width of five cells.
    b.boomBarrier(along(b.at('A'), 0.0f, 0.0f, -3.0f), 90.0f, 5.6f, {3.0f, 1.0f, 3.0f, 0.0f});
    // This road runs east, so its right-hand side is south: an offset of 3 puts the pivot in the
    // lower wall, and an arm at 0 degrees points up across the road. The last timing value sets it
    // 2.5 s apart from the first arm.
    b.boomBarrier(along(b.at('B'), 90.0f, 0.0f, 3.0f), 0.0f, 5.6f, {3.0f, 1.0f, 3.0f, 2.5f});
    b.finish(b.at('F'), 90.0f);
    // The names must match those the builder gives. Arms, rising walls and sweepers share one
    // count in the order they are made, so making another one earlier shifts the numbers used
    // here. Both stops are 4.5 m before their arm, at z 9 and x 13.
    b.route({waitOpen(0, 4.5, "Animated_Barrier_1"),
             go(0, 17, 4),
             go(0, 24, 3),
             waitOpen(8.5, 24, "Animated_Barrier_2"),
             go(19.2, 24, 3)});
    return b;
}

// A lift up to a roof deck, where the slot is.
LevelBuilder level12() {
    LevelBuilder b(12, rows({
        " ###########",
        " #.........#*7",
        " #....F....#",
        " #.........#*20",
        " #....L....#",
        " #.........#*4",
        " ##.......##",
        "  #.......#*3",
        "  #...^...#",
        "  #.......#*3",
        "  #...S...#",
        "  #.......#*4",
        "  #########",
    }));
    const Spot lift = b.at('L');
    const float height = 3.0f;
    // The deck is 24 long, and F lies on it, 21 rows beyond the lift.
    b.liftToDeck(lift, 0.0f, 24.0f, height);
    // The slot is given the same height as the lift's rise, or it would lie on the ground under
    // the deck.
    b.finish(b.at('F'), 0.0f, height);
    // The car slows to the lift's foot, then stops half a metre short of the mark L, at z 13, and
    // waits to be raised before it drives along the deck.
    b.route({go(0, 9, 3),
             waitRisen(0, 12.5, "Lift_1"),
             go(0, 35.2, 3)});
    return b;
}

// A car park: along the aisles and into the one free bay between parked cars.
LevelBuilder level13() {
    LevelBuilder b(13, rows({
        "###############################",
        "#.............................#*2",
        "#.p..p..p..p..F.....p.........#",
        "#.............................#*5",
        "#.....................<.......#",
        "#.............................#*3",
        "#........................^....#",
        "#.............................#",
        "#.p..p..p..p..p..p..p.........#",
        "#.............................#*4",
        "#.p..p..p..p..p..p..p.........#",
        "#.............................#*2",
        "#........................^....#",
        "#.............................#*2",
        "#...S.......>.................#",
        "#.............................#*3",
        "###############################",
    }), 60.0f);  // turned toward the finish, so the chase camera shows it
    // F takes the place of a parked car in the top row, at (10, 23), three cells to the right of
    // its neighbour. The bay is entered from below, so the heading is 0.
    b.finish(b.at('F'), 0.0f);
    // The rows of parked cars end at x 16, so the route goes up at 21.5, clear of them. It comes
    // back along the aisle at z 17 and swings from there into the bay, ending 1.2 past F.
    b.route({go(16, 0, 4),
             go(20, 1, 3),
             go(21.5, 5, 3),
             go(21.5, 14, 3),
             go(18, 17, 3),
             go(14, 17, 2.5),
             go(10.5, 20, 2.5),
             go(10, 24.2, 2.5)});
    return b;
}

// Mines at the corners of a zig-zag lane 6.6 m wide.
LevelBuilder level14() {
    LevelBuilder b(14, rows({
        "###################",
        "#.................#",
        "#.........x.......#",
        "#...F.............#",
        "#............<....#",
        "#......x..........#",
        "#.................#",
        "############......#",
        "           #..^...#",
        "           #......#*3",
        "           #....x.#",
        "           #......#*5",
        "           #..^...#",
        "############......#",
        "#.................#",
        "#.................#",
        "#.................#",
        "#.........>.......#",
        "#.................#",
        "#.........x.......#",
        "#......############",
        "#......#*3",
        "#...x..#",
        "#......#*2",
        "#..^...#",
        "#......#*3",
        "#..S...#",
        "#......#*3",
        "########",
    }));
    // The lane's last stretch runs to the left, so the slot faces 270. F is at (1, 34).
    b.finish(b.at('F'), 270.0f);
    // The mines are at (1, 7), (7, 12), (13, 25), (4, 32) and (7, 35). The route keeps to the left
    // of the first, above the second and to the left of the third. Between the last two it slants
    // from (7, 32.5) to (4, 34.5), 2.5 from each, so neither mine can be moved inward without
    // redrawing that part.
    b.route({go(0, 4, 3.5),
             go(-1.1, 6.5, 3),
             go(-0.5, 11, 3),
             go(1.5, 14.5, 3),
             go(5, 15, 3),
             go(8, 14.5, 3),
             go(11.5, 18, 3),
             go(10.5, 25, 3),
             go(11, 31, 3),
             go(7, 32.5, 3),
             go(4, 34.5, 3),
             go(-0.2, 34, 3)});
    return b;
}

// Walls that rise out of the road, then a barrier arm.
LevelBuilder level15() {
    LevelBuilder b(15, rows({
        "############################",
        "#..........................#*2",
        "#......>......B.......F....#",
        "#..........................#*2",
        "#.....######################",
        "#.....#*7",
        "#..Q..#",
        "#.....#*9",
        "#..P..#",
        "#.....#*3",
        "#..^..#",
        "#.....#*2",
        "#..S..#",
        "#.....#*3",
        "#######",
    }));
    // A rising wall is placed by its middle, not by one end like an arm, so the mark itself is
    // enough. The shorter moving time, 0.8, and the offset of 2.6 on the second wall keep the two
    // out of step.
    b.riser(b.at('P'), 0.0f, 5.6f, {2.0f, 0.8f, 2.5f, 0.0f});
    b.riser(b.at('Q'), 0.0f, 5.6f, {2.0f, 0.8f, 2.5f, 2.6f});
    // The pivot stands in the lower wall of the eastward road, three cells to the right of B, with
    // the arm pointing up across it.
    b.boomBarrier(along(b.at('B'), 90.0f, 0.0f, 3.0f), 0.0f, 5.6f, {2.5f, 1.0f, 3.0f, 1.0f});
    b.finish(b.at('F'), 90.0f);
    // The rising walls take the first two names and the arm the third, because they are made in
    // that order. The stops lie 2.7 before each wall, at z 7 and 17, and 4.5 before the arm at x
    // 11.
    b.route({waitOpen(0, 4.3, "Animated_Barrier_1"),
             waitOpen(0, 14.3, "Animated_Barrier_2"),
             go(0, 23, 4),
             go(0, 28, 3),
             waitOpen(6.5, 28, "Animated_Barrier_3"),
             go(20.2, 28, 3)});
    return b;
}

// Narrow streets of 4.6 m with tight corners.
LevelBuilder level16() {
    LevelBuilder b(16, rows({
        "     ######",
        "     #....#*3",
        "     #.F..#",
        "     #....#*3",
        "     #....#       ########",
        "     #.^..#       #......#",
        "   ###....#########......#",
        "   #.....................#*2",
        "   #........<............#",
        "   #.....................#",
        "   #......#########....###",
        "   #......#       #....#",
        "   ########       #....#",
        "                  #....#*3",
        "                  #.^..#",
        "                  #....#*3",
        "########          #....#",
        "#......#          #....#",
        "#......############....###",
        "#........................#*2",
        "#...........>............#",
        "#........................#",
        "###....############......#",
        "  #....#          #......#",
        "  #....#          ########",
        "  #....#*3",
        "  #.^..#",
        "  #....#*4",
        " ##....#",
        " #.....#*3",
        " #..S..#",
        " #.....#*3",
        " #######",
    }));
    // The lanes here are four cells wide, so a mark in a cell is half a metre off the middle. F is
    // at (3, 43) while the lane's middle is x 3.5, and the route moves over to F's line only at
    // the end.
    b.finish(b.at('F'), 0.0f);
    // Each corner is taken slowly from the outer side of the street and left on the far side
    // of the next, so that the longer cars clear the inner corner posts too.
    b.route({go(0.5, 11, 2.5),
             go(0, 16.5, 1.5),
             go(11, 17, 2.5),
             go(15.5, 16.5, 1.5),
             go(16.5, 22, 2),
             go(16.5, 29, 3),
             go(17, 33.5, 1.5),
             go(11, 34.5, 2),
             go(4.5, 34, 1.2),
             go(3.5, 39.5, 1.5),
             go(3, 44.2, 2.5)});
    return b;
}

// A high bridge with walls along its edges.
LevelBuilder level17() {
    LevelBuilder b(17, rows({
        "###########################",
        "#.........................#*2",
        "#...F.....<.......<.......#",
        "#.........................#*2",
        "###################.......#",
        "                  #.......#*3",
        "                  #...^...#",
        "                  #.......#*5",
        "                  #...D...#",
        "                  #.......#*37",
        "                  #...R...#",
        "                  #.......#*2",
        "                  #...^...#",
        "                  #.......#*2",
        "                  #...S...#",
        "                  #.......#*3",
        "                  #########",
    }));
    // The ramps are 8 long and the deck 22, so D must be 38 rows above R, as drawn: the deck goes
    // from 8 to 30 beyond the foot, with its middle 11 from its start.
    const Spot foot = b.at('R');
    const float height = 1.8f;
    const float width = 5.0f;
    b.ramp(foot, 0.0f, 8.0f, width, height);
    const Spot start = along(foot, 0.0f, 8.0f);
    const Spot end = along(foot, 0.0f, 30.0f);
    b.deck(along(start, 0.0f, 11.0f), 0.0f, 22.0f, width, height);
    for (const float side : {-1.0f, 1.0f}) {
        // The walls stand on the deck, hence the height. They run 2.3 from the middle line on a
        // deck 5 wide, and stop 0.3 short of both ends so that they do not reach over the ramps.
        b.wall(along(start, 0.0f, 0.3f, side * 2.3f), along(end, 0.0f, -0.3f, side * 2.3f), height);
    }
    b.ramp(b.at('D'), 180.0f, 8.0f, width, height);
    b.finish(b.at('F'), 270.0f);
    // The route stays on x 0 over the whole bridge, from z 6 to 44, and turns left only at z 56.5,
    // well past the second ramp's foot. F is at (-18, 57).
    b.route({go(0, 10, 3.5),
             go(0, 40, 3.5),
             go(0, 52, 3.5),
             go(0, 56.5, 3),
             go(-7, 57, 3.5),
             go(-19.2, 57, 3)});
    return b;
}

// A lift, a long ramp down, then mines on the way to the slot.
LevelBuilder level18() {
    LevelBuilder b(18, rows({
        "########################",
        "#......................#*3",
        "#...........>..........#",
        "#......................#*3",
        "#.........######.......#",
        "#.........#    #.......#*2",
        "#.........#    #...v...#",
        "#.........#    #.......#*3",
        "#.........#    #..x....#",
        "#.........#    #.......#*7",
        "#.........#    #.....x.#",
        "#.........#    #.......#*7",
        "#.........#    #.x.....#",
        "#.........#    #.......#*3",
        "#.........#    #...v...#",
        "#.........#    #.......#*3",
        "#.........#    #....x..#",
        "#.........#    #.......#*7",
        "#.........#    #..x....#",
        "#.........#    #.......#*2",
        "#....L....#    #.......#",
        "#.........#    #.......#*4",
        "##.......##    #.......#",
        " #.......#     #.......#",
        " #.......#     #...F...#",
        " #...^...#     #.......#",
        " #.......#     #.......#*3",
        " #...S...#     #########",
        " #.......#*3",
        " #########",
    }), 20.0f);  // turned toward the finish, so the chase camera shows it
    const Spot lift = b.at('L');
    const float height = 3.0f;
    // liftToDeck() returns how far ahead of the lift the deck ends, which saves working it out
    // here.
    const float deckEnd = b.liftToDeck(lift, 0.0f, 20.0f, height);
    // A ramp is placed by its foot and this one faces back, so the foot goes 12, its own length,
    // beyond the deck's end. Its top then meets the deck. If one 12 changes, the other must too.
    b.ramp(along(lift, 0.0f, deckEnd + 12.0f), 180.0f, 12.0f, 8.6f, height);
    // The right-hand lane is driven down the map, so the slot faces 180.
    b.finish(b.at('F'), 180.0f);
    // In the lane at x 14 the mines alternate sides: x 13 at z 47, 16 at 39, 12 at 31, 15 at 23
    // and 13 at 15. At each of these rows the route is 2.5 to the open side, for instance 15.5
    // against 13 in the first. Moving a mine means moving the point in its row.
    b.route({go(0, 6, 3),
             waitRisen(0, 11.5, "Lift_1"),
             go(0, 32, 3),
             go(0, 52, 3),
             go(0, 58, 3),
             go(14, 58, 3),
             go(14, 53, 3),
             go(15.5, 47, 3),
             go(13.5, 39, 3),
             go(14.5, 31, 3),
             go(12.5, 23, 3),
             go(15.5, 15, 3),
             go(14, 10, 3),
             go(14, 3.8, 3)});
    return b;
}

// A plaza with two arms sweeping round a post: cross it between them.
LevelBuilder level19() {
    LevelBuilder b(19, rows({
        "          #######",
        "          #.....#*3",
        "          #..F..#",
        "          #.....#*2",
        "          #o...o#",
        "          #.....#*2",
        "###########.....#",
        "#...............#*7",
        "#.......M.......#",
        "#...............#*7",
        "#.....###########",
        "#.....#*2",
        "#o.^.o#",
        "#.....#*3",
        "#..S..#",
        "#.....#*3",
        "#######",
    }));
    // M is the middle of a square of 15 by 15 cells, at (5, 15), so the arms turn about the centre
    // of the plaza.
    b.sweeper(b.at('M'), 6.0f, 10.0f);
    b.finish(b.at('F'), 0.0f);
    // The sweeper is counted with the barriers, which gives it the first name. The car waits at z
    // 6, one row below the plaza's edge, until the arms leave its way clear. It then goes round
    // the post on the left and above, by (1.5, 19) and (5.5, 19.5), since the post blocks the
    // direct line to the exit at x 10.
    b.route({waitClear(0, 6, "Animated_Barrier_1", 140, 160),
             go(0, 11, 3.5),
             go(1.5, 19, 3.5),
             go(5.5, 19.5, 3.5),
             go(9, 21, 3),
             go(10, 24, 3),
             go(10, 30.2, 3)});
    return b;
}

// A jump over a row of mines with a short run-up, then a lane of cones.
LevelBuilder level20() {
    LevelBuilder b(20, rows({
        "#########",
        "#.......#*3",
        "#....F..#",
        "#.......#*4",
        "#..c...c#*8",
        "#.......#*2",
        "#....^..#",
        "#.......#*13",
        "#...J...#",
        "#.......#*4",
        "#...^...#",
        "#.......#*5",
        "#...^...#",
        "#.......#*3",
        "#...S...#",
        "#.......#*4",
        "#########",
    }));
    // The kicker at z 15 leaves little room to gain speed. The landing has to be straight, as the
    // route stays on x 0 until z 28.
    const Spot kicker = b.at('J');
    const Spot gap = b.jump(kicker, 0.0f, 7.2f, 2.8f);
    // The four mines are 1.8 apart, spread evenly about the middle over most of the road's width.
    for (const float x : {-2.7f, -0.9f, 0.9f, 2.7f}) b.mine(along(gap, 0.0f, 0.0f, x));
    b.finish(b.at('F'), 0.0f);
    // The cones stand at x -1 and 3 from z 32 to 39, so their lane is centred on x 1 and not on S.
    // The route moves over between z 28 and 31, after slowing, and stays on that line to F at (1,
    // 44).
    b.route({go(0, 11, 8),
             go(0, 28, 8),
             go(1, 31, 3),
             go(1, 39, 3),
             go(1, 45.2, 3)});
    return b;
}

// A parallel bay between parked cars along a street.
LevelBuilder level21() {
    LevelBuilder b(21, rows({
        "#####################################",
        "#...................................#",
        "#...q......q......F......q......q...#",
        "#...................................#*4",
        "#.......<...........<...............#",
        "#...................................#*2",
        "############################.....####",
        "                           #.....#*3",
        "                           #..^..#",
        "                           #.....#*4",
        "                           #..S..#",
        "                           #.....#*3",
        "                           #######",
    }));
    // The slot lies along the street, facing 270, with the nearest parked cars seven cells before
    // and behind it.
    b.finish(b.at('F'), 270.0f);
    // After the turn out of the side street the car runs along z 12.5 and then slants up into the
    // bay. It goes in forwards, behind the car parked at x -5, through (-8.5, 14.5) and (-10.5,
    // 16.7). The last point is nearly level with the one before, which straightens the car along
    // the slot.
    b.route({go(0, 8, 3),
             go(-2, 12.5, 2.5),
             go(-5, 12.5, 2.5),
             go(-8.5, 14.5, 2),
             go(-10.5, 16.7, 2),
             go(-13.2, 17, 2)});
    return b;
}

// A long course: a barrier arm, bollards, a bridge, mines and a rising wall.
LevelBuilder level22() {
    LevelBuilder b(22, rows({
        "           ####################################",
        "           #..................................#*2",
        "           #....F......<......Q.....<.........#",
        "           #..................................#*3",
        "           #############################......#",
        "                                       #......#*5",
        "                                       #.x....#",
        "                                       #......#*5",
        "                                       #....x.#",
        "                                       #......#*5",
        "                                       #.x....#",
        "                                       #......#",
        "########################################..^...#",
        "#.............................................#",
        "#...........ooo...............................#",
        "#.............................................#",
        "#.......>.......R.............................#",
        "#.............................................#",
        "#...........ooo...............................#",
        "#......########################################",
        "#......#*7",
        "#..A...#",
        "#......#*5",
        "#..^...#",
        "#......#*3",
        "#..S...#",
        "#......#*4",
        "########",
    }));
    // This lane is six cells wide, so the arm is 6.6 long. Its pivot is still three cells left of
    // A, in the wall.
    b.boomBarrier(along(b.at('A'), 0.0f, 0.0f, -3.0f), 90.0f, 6.6f, {2.5f, 1.0f, 3.0f, 0.0f});
    // The bridge and the rising wall keep to the middle of their 6.6 m lanes.
    const Spot foot = along(b.at('R'), 90.0f, 0.0f, -0.5f);
    // All the offsets go along 90 degrees, east. From the foot, the ramp takes 6, the deck 8 with
    // its middle at 10, and the ramp down faces back from its foot at 20.
    b.ramp(foot, 90.0f, 6.0f, 5.6f, 1.2f);
    b.deck(along(foot, 90.0f, 10.0f), 90.0f, 8.0f, 5.6f, 1.2f);
    b.ramp(along(foot, 90.0f, 20.0f), 270.0f, 6.0f, 5.6f, 1.2f);
    // The road is driven westward here, but the offset is taken facing 90, so to the right means
    // down the map: half a cell from Q to the lane's middle at z 48.5. The heading does not matter
    // to a wall straight across the road.
    b.riser(along(b.at('Q'), 90.0f, 0.0f, 0.5f), 90.0f, 6.6f, {2.0f, 0.8f, 2.5f, 1.2f});
    b.finish(b.at('F'), 270.0f);
    // The waits use the first name for the arm and the second for the rising wall. Between them
    // the car goes between the two rows of bollards at z 21 and over the bridge on its middle
    // line, z 21.5. It then passes the mines at (38, 27), (41, 33) and (38, 39) on alternate
    // sides. The wall is met from the right, so its stop, 29.2, is greater than the wall's x of
    // 27.
    b.route({waitOpen(0.5, 5.5, "Animated_Barrier_1"),
             go(0.5, 16, 4),
             go(1, 20, 3),
             go(5, 21, 3),
             go(11, 21, 3),
             go(34, 21.5, 3),
             go(39, 22, 2.5),
             go(40.5, 26, 2.5),
             go(39.7, 30, 2.5),
             go(38.8, 33, 2.5),
             go(39.5, 36, 2.5),
             go(40.5, 39, 2.5),
             go(40, 44, 2.5),
             go(39, 48, 2.5),
             go(34, 48.5, 3),
             waitOpen(29.2, 48.5, "Animated_Barrier_2"),
             go(11.8, 49, 3)});
    return b;
}

// A spiral of 4.6 m lanes into the middle.
LevelBuilder level23() {
    LevelBuilder b(23, rows({
        "########                 ########",
        "#......###################......#",
        "#...............................#*4",
        "#......###################......#",
        "##....#########    ########....##",
        " #....##......######......#....#",
        " #....##..................#....#*4",
        " #....##......######......#....#",
        " #....###....##    ##....##....#",
        " #....# #....#      #....##....#*4",
        " #....# #....########....##....#",
        " #....# #....#............#....#*2",
        " #....# #....#..F.........#....#",
        " #....# #....#............#....#*2",
        " #....###....#######......#....##",
        " #....##......############......#",
        " #....##........................#*4",
        " #....##......############......#",
        " #....#########          ########",
        " #.S..#",
        " #....#*3",
        " ######",
    }));
    // The last lane is driven from right to left, so the slot faces 270, at (13, 11).
    b.finish(b.at('F'), 270.0f);
    // The way winds clockwise: up, right, down, left and round again, each lane nearer the middle.
    // Each lane has a faster point at 3 and, near its end, a slower one at 2 for the corner,
    // except for the last, which ends in the slot. Each corner turns right, so a point moved in
    // one lane may need the next lane's first point checked.
    b.route({go(0.5, 13, 3),
             go(0.5, 28, 2),
             go(19, 29.5, 3),
             go(24, 29.5, 2),
             go(25.5, 11, 3),
             go(25.5, 6, 2),
             go(13, 4.5, 3),
             go(9, 4.5, 2),
             go(7.5, 17, 3),
             go(7.5, 21, 2),
             go(14, 22.5, 3),
             go(18, 22.5, 2),
             go(19.5, 16, 3),
             go(19.5, 12, 2),
             go(11.8, 11, 3)});
    return b;
}

// A lift between cones, a ramp down, and a jump over mines at the bottom.
LevelBuilder level24() {
    LevelBuilder b(24, rows({
        "################################",
        "#..............................#*3",
        "#...........>.......>.....F....#",
        "#..............................#*3",
        "##.......#######################",
        " #.......#*2",
        " #...^...#",
        " #.......#*13",
        " #...J...#",
        " #.......#*2",
        " #...^...#",
        "##.......##",
        "#.........#*31",
        "#....L....#",
        "#.........#*4",
        "##.......##",
        " #c.....c#",
        " #.......#*2",
        " #...^...#",
        " #.......#*3",
        " #...S...#",
        " #.......#*4",
        " #########",
    }));
    const Spot lift = b.at('L');
    const float height = 3.0f;
    // The deck is 16 long, and the ramp below is placed from the distance returned, as its foot
    // must lie one ramp's length beyond the deck's end.
    const float deckEnd = b.liftToDeck(lift, 0.0f, 16.0f, height);
    b.ramp(along(lift, 0.0f, deckEnd + 12.0f), 180.0f, 12.0f, 8.6f, height);
    const Spot kicker = b.at('J');
    // The jump is well past the ramp: J is 36 rows above L, which gives the car level ground to
    // gain speed on. The gap of 3.0 is the widest of the hand-made levels.
    const Spot gap = b.jump(kicker, 0.0f, 7.2f, 3.0f);
    for (const float x : {-2.7f, -0.9f, 0.9f, 2.7f}) b.mine(along(gap, 0.0f, 0.0f, x));
    b.finish(b.at('F'), 90.0f);
    // The car waits on the lift at z 12.5, comes down the ramp, and is at 8 before the kicker at z
    // 49. It keeps that speed to z 62 and is down to 3 at z 67, where the wide road to the right
    // begins. F is at (21, 70).
    b.route({go(0, 8, 3),
             waitRisen(0, 12.5, "Lift_1"),
             go(0, 30, 4),
             go(0, 43, 8),
             go(0, 62, 8),
             go(0, 67, 3),
             go(0, 70, 3),
             go(22.2, 70, 3)});
    return b;
}

// The last test: a rising wall, a 2.6 m gap, mines, a barrier, a walled bridge, a squeeze
// past bollards and the sweeping arms.
LevelBuilder level25() {
    LevelBuilder b(25, rows({
        " #######",
        " #.....#*3",
        " #..F..#",
        " #.....#*2",
        "##.....##########",
        "#...............#*3",
        "#...............##################",
        "#................................#*2",
        "#..................o.............#",
        "#.......M...............<........#",
        "#..................o.............#",
        "#................................#",
        "#...............###########......#",
        "#...............#         #......#*3",
        "#...............#         #..^...#",
        "#################         #......#",
        "                          #......#*20",
        "                          #..R...#",
        "                          #......#*2",
        " ##########################......#",
        " #.............x.................#",
        " #...........................^...#",
        " #.........>.............B.......#",
        " #...............................#",
        " #.......x.........x.............#",
        " #.....###########################",
        " #.....#*3",
        " #..Q..#",
        " #.....#*4",
        " ###..##",
        "   #..#*6",
        " ###..##",
        " #.....#*4",
        " #..^..#",
        " #.....#*3",
        " #..S..#",
        " #.....#*4",
        " #######",
    }));
    // The rising wall is made first, then the arm, then the sweeper. The route below relies on
    // this order, as it names the first two.
    b.riser(b.at('Q'), 0.0f, 5.6f, {2.0f, 0.8f, 3.0f, 0.5f});
    b.boomBarrier(along(b.at('B'), 90.0f, 0.0f, 3.0f), 0.0f, 5.6f, {2.5f, 1.0f, 2.5f, 0.0f});
    // Half a cell to the right of R, because the lane has six columns and its middle is x 25.5.
    const Spot foot = along(b.at('R'), 0.0f, 0.0f, 0.5f);
    const float height = 1.5f;
    const float width = 4.4f;
    b.ramp(foot, 0.0f, 6.0f, width, height);
    const Spot start = along(foot, 0.0f, 6.0f);
    // 14 is the ramp's 6 plus the deck's 8; the second ramp's foot at 20 adds its own 6. Only the
    // walls use this spot.
    const Spot end = along(foot, 0.0f, 14.0f);
    b.deck(along(start, 0.0f, 4.0f), 0.0f, 8.0f, width, height);
    for (const float side : {-1.0f, 1.0f}) {
        // The walls are set well inside the deck's edges, 1.7 from the middle where the deck
        // reaches 2.2, and that is what makes the crossing narrow.
        b.wall(along(start, 0.0f, 0.3f, side * 1.7f), along(end, 0.0f, -0.3f, side * 1.7f), height);
    }
    b.ramp(along(foot, 0.0f, 20.0f), 180.0f, 6.0f, width, height);
    // M is the middle of the last plaza, at (4, 63), 15 cells square.
    b.sweeper(b.at('M'), 4.5f, 9.0f);
    b.finish(b.at('F'), 0.0f);
    // The gap is two columns, x 0 and 1, so the route takes it at x 0.5 and at speed 2. It stops
    // for the wall at z 16.7, still in the mouth of the gap. The line at z 28 passes two metres
    // from the mines at (5, 26), (11, 30) and (15, 26). The bridge is crossed at x 25.5, without a
    // point between z 32 and 58. On the plaza the car goes round above the post, up to (4, 69.2),
    // and then out to F at (0, 74).
    b.route({go(0, 6, 3),
             go(0.5, 9, 2),
             go(0.5, 15.5, 2),
             waitOpen(0.5, 16.7, "Animated_Barrier_1"),
             go(0, 25, 4),
             go(2, 28, 3),
             go(8, 28, 3),
             go(13, 28, 3),
             waitOpen(16.5, 28, "Animated_Barrier_2"),
             go(24, 28, 3),
             go(25.5, 32, 2.5),
             go(25.5, 58, 2.5),
             go(24, 63.5, 2.5),
             go(20, 63.7, 2.5),
             go(17.5, 65.5, 2),
             go(13, 65.5, 2),
             go(9.5, 65.5, 2),
             go(8, 68.5, 2.5),
             go(4, 69.2, 2.5),
             go(0.5, 68.5, 2.5),
             go(0, 72, 2.5),
             go(0, 75.2, 2.5)});
    return b;
}

// clang-format on

}  // namespace

const std::vector<LevelDesign>& levelDesigns() {
    // The order is the numbering: buildLevel() takes entry number - 1, so each function must stand
    // at the place of the number it gives its builder. The 25 entries must also reach up to
    // kFirstComposedLevel, where the composed levels take over. The list holds functions, so a
    // level is built only when asked for.
    static const std::vector<LevelDesign> designs = {
        {"tutorial: brake, steer and camera markers on a straight road between soft rails", level1},
        {"walls fail the level: a straight run into a bay between parked cars", level2},
        {"the first corner: a wide right-hand turn", level3},
        {"cones: gates from alternate sides make the car weave", level4},
        {"a ramp up onto a bridge and down again, then a left turn", level5},
        {"a U-turn round the end of a wall into the lane beside", level6},
        {"a container yard: containers are safe to brush, cones between them are not", level7},
        {"bollards that blink when touched narrow the lane to 3.6 m", level8},
        {"a field of mines to thread between", level9},
        {"a jump over a row of mines", level10},
        {"barrier arms across the road: wait for them to lift", level11},
        {"a lift up to a roof deck where the slot is", level12},
        {"a car park: along the aisles into the one free bay", level13},
        {"mines at the corners of a zig-zag lane", level14},
        {"walls that rise out of the road, then a barrier arm", level15},
        {"narrow streets of 4.6 m with tight corners", level16},
        {"a high bridge with walls along its edges", level17},
        {"a lift, a long ramp down, then mines", level18},
        {"two arms sweeping round a post: cross the plaza between them", level19},
        {"a jump over mines with a short run-up, then a lane of cones", level20},
        {"a parallel bay between parked cars", level21},
        {"a long course: barrier, bollards, bridge, mines and a rising wall", level22},
        {"a spiral of 4.6 m lanes into the middle", level23},
        {"a lift, a ramp down and a jump over mines", level24},
        {"everything at once, with a 2.6 m gap and a 3 m walled bridge", level25},
    };
    return designs;
}

int levelCount() {
    // Counts the hand-made and the composed levels together, as numbers start at 1.
    return kLastLevel;
}

LevelBuilder buildLevel(int number) {
    // From here composeLevel() checks the upper end and throws std::invalid_argument above
    // kLastLevel.
    if (number >= kFirstComposedLevel) return composeLevel(number);
    // at() checks the lower end: 0 or a negative number wraps to a huge index and throws
    // std::out_of_range. Each call builds the level anew.
    return levelDesigns().at(static_cast<std::size_t>(number - 1)).build();
}

}  // namespace velmoro::tools
