// Asks gridseek both questions about one BMP map and prints the answers.
//
//   GridseekExample.exe [MAP.bmp [X1 Y1 X2 Y2 [X Y]]]
//
// The path goes from (X1, Y1) to (X2, Y2), by default (1, 1) to (39, 29); the
// ore search starts at (X, Y), by default the path's start. The map is by
// default examples/maps/maze.bmp (from the checkout's root).
//
// Exit status: 0 both found, 1 no path or no ore reachable, 2 bad command
// line, 3 the map cannot be read or is not a BMP file, 4 the library does not
// load, lacks an export or returns a malformed record.
using System;
using System.Globalization;
using System.IO;
using System.Text;

namespace GridseekExample
{
    static class Program
    {
        const string Usage = "usage: GridseekExample.exe [MAP.bmp [X1 Y1 X2 Y2 [X Y]]]";

        static int Main(string[] args)
        {
            if (args.Length != 0 && args.Length != 1 && args.Length != 5 && args.Length != 7)
                return Fail(2, Usage);
            string mapName = args.Length > 0 ? args[0] : "examples/maps/maze.bmp";
            var numbers = new int[] { 1, 1, 39, 29, 0, 0 };
            for (int i = 1; i < args.Length; i++)
            {
                if (!int.TryParse(args[i], NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture,
                                  out numbers[i - 1]))
                    return Fail(2, "not a 32-bit integer: " + args[i] + "\n" + Usage);
            }
            int startX = numbers[0], startY = numbers[1], goalX = numbers[2], goalY = numbers[3];
            int oreX = args.Length == 7 ? numbers[4] : startX;
            int oreY = args.Length == 7 ? numbers[5] : startY;

            byte[] map;
            try
            {
                map = File.ReadAllBytes(mapName);
            }
            catch (Exception e)
            {
                return Fail(3, "cannot read " + mapName + ": " + e.Message);
            }
            // The library reads any bytes (a map that does not decode reads
            // black everywhere); a file that is not even a BMP is refused here.
            if (map.Length < 2 || map[0] != 'B' || map[1] != 'M')
                return Fail(3, mapName + ": not a BMP file (it does not start with \"BM\")");

            Gridseek gridseek;
            Cell[] path;
            OreHit ore;
            try
            {
                gridseek = Gridseek.Load(Gridseek.DefaultLibraryName());
                path = gridseek.FindPath(map, startX, startY, goalX, goalY);
                ore = gridseek.FindOre(map, oreX, oreY);
            }
            catch (DllNotFoundException e)
            {
                return Fail(4, e.Message);
            }
            catch (EntryPointNotFoundException e)
            {
                return Fail(4, e.Message);
            }
            catch (FormatException e)
            {
                return Fail(4, e.Message);
            }

            Console.WriteLine("library: " + gridseek.LibraryName);
            Console.WriteLine("map: " + mapName + " (" + map.Length + " bytes)");
            PrintPath(path, startX, startY, goalX, goalY);
            if (ore == null)
                Console.WriteLine("no ore reachable from (" + oreX + ", " + oreY + ")");
            else
                Console.WriteLine("ore next to cell " + ore.Cell + ": direction " + ore.Direction + " (" + ore.Side +
                                  "), black pixel at " + ore.Ore);
            return path != null && ore != null ? 0 : 1;
        }

        // The cells eight a line, start first.
        static void PrintPath(Cell[] path, int startX, int startY, int goalX, int goalY)
        {
            string question = "(" + startX + ", " + startY + ") to (" + goalX + ", " + goalY + ")";
            if (path == null)
            {
                Console.WriteLine("no path from " + question);
                return;
            }
            Console.WriteLine("path from " + question + ": " + path.Length + " cells");
            var line = new StringBuilder();
            for (int i = 0; i < path.Length; i++)
            {
                line.Append(i % 8 == 0 ? "  " : " ").Append(path[i]);
                if (i % 8 == 7 || i == path.Length - 1)
                {
                    Console.WriteLine(line);
                    line.Length = 0;
                }
            }
        }

        static int Fail(int status, string message)
        {
            Console.Error.WriteLine("gridseek example: " + message);
            return status;
        }
    }
}
