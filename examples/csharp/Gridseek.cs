// The binding: the library's two exports, 寻路 (path search) and 寻矿 (ore
// search), called through delegates made from the addresses the loader
// returns, and their result records decoded and copied.
//
//   Linux (.so):          UTF-8 names, the platform's default convention (cdecl)
//   32-bit Windows DLL:   GBK names, __stdcall
//   64-bit Windows DLL:   GBK names, the one x64 convention
//
// The first two arguments are the caller's in/out variables p and q, of
// pointer size on every build: IntPtr, passed by reference.
using System;
using System.Runtime.InteropServices;

namespace GridseekExample
{
    public struct Cell
    {
        public readonly int X;
        public readonly int Y;

        public Cell(int x, int y)
        {
            X = x;
            Y = y;
        }

        public override string ToString()
        {
            return "(" + X + ", " + Y + ")";
        }
    }

    // What the ore search found: the flooded cell next to the ore, and on
    // which side of it the black pixel lies (codes 1 to 8).
    public sealed class OreHit
    {
        static readonly string[] Sides =
            { "lower left", "below", "lower right", "right", "upper right", "above", "upper left", "left" };
        static readonly int[] StepX = { -1, 0, 1, 1, 1, 0, -1, -1 };
        static readonly int[] StepY = { 1, 1, 1, 0, -1, -1, -1, 0 };

        public readonly Cell Cell;
        public readonly int Direction;

        public OreHit(Cell cell, int direction)
        {
            Cell = cell;
            Direction = direction;
        }

        public string Side
        {
            get { return Sides[Direction - 1]; }
        }

        public Cell Ore
        {
            get { return new Cell(Cell.X + StepX[Direction - 1], Cell.Y + StepY[Direction - 1]); }
        }
    }

    public sealed class Gridseek
    {
        // 寻路 and 寻矿, as the .so and as the Windows DLLs spell them.
        static readonly byte[] PathNameUtf8 = { 0xE5, 0xAF, 0xBB, 0xE8, 0xB7, 0xAF };
        static readonly byte[] OreNameUtf8 = { 0xE5, 0xAF, 0xBB, 0xE7, 0x9F, 0xBF };
        static readonly byte[] PathNameGbk = { 0xD1, 0xB0, 0xC2, 0xB7 };
        static readonly byte[] OreNameGbk = { 0xD1, 0xB0, 0xBF, 0xF3 };

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate void PathCdecl(ref IntPtr p, ref IntPtr q, int startX, int startY, int goalX, int goalY);
        [UnmanagedFunctionPointer(CallingConvention.StdCall)]
        delegate void PathStdcall(ref IntPtr p, ref IntPtr q, int startX, int startY, int goalX, int goalY);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate void OreCdecl(ref IntPtr p, ref IntPtr q, int x, int y);
        [UnmanagedFunctionPointer(CallingConvention.StdCall)]
        delegate void OreStdcall(ref IntPtr p, ref IntPtr q, int x, int y);

        delegate void PathCall(ref IntPtr p, ref IntPtr q, int startX, int startY, int goalX, int goalY);
        delegate void OreCall(ref IntPtr p, ref IntPtr q, int x, int y);
        delegate void Call(ref IntPtr p, ref IntPtr q);

        // Keeps the library loaded as long as the delegates live.
        readonly SharedLibrary library;
        readonly PathCall path;
        readonly OreCall ore;

        public string LibraryName
        {
            get { return library.Name; }
        }

        Gridseek(SharedLibrary library, PathCall path, OreCall ore)
        {
            this.library = library;
            this.path = path;
            this.ore = ore;
        }

        // The library named by GRIDSEEK_LIBRARY, or else the loader's usual
        // search for libgridseek.so.0 (Linux) or gridseek.dll (Windows).
        public static string DefaultLibraryName()
        {
            string chosen = Environment.GetEnvironmentVariable("GRIDSEEK_LIBRARY");
            if (!string.IsNullOrEmpty(chosen)) return chosen;
            return SharedLibrary.IsWindows ? "gridseek.dll" : "libgridseek.so.0";
        }

        public static Gridseek Load(string name)
        {
            SharedLibrary library = SharedLibrary.Load(name);
            bool windows = SharedLibrary.IsWindows;
            IntPtr pathAddress = library.Export(windows ? PathNameGbk : PathNameUtf8, "\u5BFB\u8DEF");
            IntPtr oreAddress = library.Export(windows ? OreNameGbk : OreNameUtf8, "\u5BFB\u77FF");
            // A 32-bit process on Windows loads the 32-bit DLL: __stdcall. Every
            // other process has one convention for these functions (x64) or
            // the platform's default (cdecl).
            bool stdcall = windows && IntPtr.Size == 4;
            PathCall path = stdcall ? new PathCall(Make<PathStdcall>(pathAddress).Invoke)
                                    : new PathCall(Make<PathCdecl>(pathAddress).Invoke);
            OreCall ore = stdcall ? new OreCall(Make<OreStdcall>(oreAddress).Invoke)
                                  : new OreCall(Make<OreCdecl>(oreAddress).Invoke);
            return new Gridseek(library, path, ore);
        }

        static T Make<T>(IntPtr address) where T : class
        {
            return (T)(object)Marshal.GetDelegateForFunctionPointer(address, typeof(T));
        }

        // The path from start to goal, both included; null when the goal cannot
        // be reached. Coordinates come back as the library's 16-bit words.
        public Cell[] FindPath(byte[] map, int startX, int startY, int goalX, int goalY)
        {
            byte[] record = Ask(map, delegate(ref IntPtr p, ref IntPtr q) {
                path(ref p, ref q, startX, startY, goalX, goalY);
            });
            if (record == null) return null;
            if (record.Length < 8 || record.Length % 4 != 0)
                throw new FormatException("malformed path record: " + record.Length + " bytes");
            var cells = new Cell[record.Length / 4];
            for (int i = 0; i < cells.Length; i++)
                cells[i] = new Cell(Word(record, 4 * i), Word(record, 4 * i + 2));
            return cells;
        }

        // The flooded cell next to the nearest ore; null when the flood runs out.
        public OreHit FindOre(byte[] map, int x, int y)
        {
            byte[] record = Ask(map, delegate(ref IntPtr p, ref IntPtr q) { ore(ref p, ref q, x, y); });
            if (record == null) return null;
            if (record.Length != 6)
                throw new FormatException("malformed ore record: " + record.Length + " bytes");
            int direction = Word(record, 4);
            if (direction < 1 || direction > 8)
                throw new FormatException("malformed ore record: direction " + direction);
            return new OreHit(new Cell(Word(record, 0), Word(record, 2)), direction);
        }

        // One call: the map goes in through p (address) and q (byte count), the
        // result comes back through them. The result belongs to the library
        // and the next call replaces it, so it is copied at once.
        static byte[] Ask(byte[] map, Call call)
        {
            GCHandle pinned = GCHandle.Alloc(map, GCHandleType.Pinned);
            IntPtr p, q;
            try
            {
                p = pinned.AddrOfPinnedObject();
                q = new IntPtr(map.Length);
                call(ref p, ref q);
            }
            finally
            {
                pinned.Free();
            }
            if (p == IntPtr.Zero && q == IntPtr.Zero) return null;
            long count = q.ToInt64();
            if (p == IntPtr.Zero || count <= 0 || count > int.MaxValue)
                throw new FormatException("malformed result: address " + p + ", " + count + " bytes");
            var copy = new byte[count];
            Marshal.Copy(p, copy, 0, (int)count);
            return copy;
        }

        // A 16-bit little-endian word, signed: the low 16 bits of a coordinate.
        static int Word(byte[] record, int at)
        {
            return unchecked((short)(record[at] | record[at + 1] << 8));
        }
    }
}
