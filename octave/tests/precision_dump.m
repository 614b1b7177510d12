function precision_dump (inputs_file, dump_file, module_dir)
  % PRECISION_DUMP (INPUTS_FILE, DUMP_FILE, MODULE_DIR)
  % Runs the precision cases written by "precision_dump --inputs INPUTS_FILE"
  % through the Octave modules in MODULE_DIR (any build's build/octave/modules)
  % and writes DUMP_FILE in the format of the test host's dump, one case per
  % line: <case name> <input hash> <output count> <hex bits>... so that the
  % two compare byte for byte.
  addpath (module_dir);
  in = fopen (inputs_file, "r", "ieee-le");
  if (in < 0)
    error ("precision_dump: cannot read %s", inputs_file);
  end
  out = fopen (dump_file, "w");
  if (out < 0)
    error ("precision_dump: cannot write %s", dump_file);
  end
  cases = 0;
  while (true)
    start = read_text (in);
    if (isempty (start))
      break;
    end
    module = read_text (in);
    nout = read_count (in);
    nin = read_count (in);
    args = cell (1, nin);
    for k = 1:nin
      rows = read_count (in);
      cols = read_count (in);
      args{k} = reshape (fread (in, rows * cols, "double=>double"), rows, cols);
    end
    results = cell (1, nout);
    [results{:}] = feval (module, args{:});
    % Bits as two 32-bit halves, low half first in memory on little-endian.
    words = typecast (cell2mat (cellfun (@(r) r(:), results(:), "UniformOutput", false)), "uint32");
    fprintf (out, "%s %d", start, numel (words) / 2);
    fprintf (out, " %08x%08x", [words(2:2:end), words(1:2:end)]');
    fprintf (out, "\n");
    cases++;
  end
  fclose (in);
  fclose (out);
  printf ("%d cases dumped to %s from %s\n", cases, dump_file, module_dir);
end

function n = read_count (fid)
  n = fread (fid, 1, "uint32=>double");
end

% The next length-prefixed text, or "" at the end of the file.
function text = read_text (fid)
  n = fread (fid, 1, "uint32=>double");
  if (isempty (n))
    text = "";
  else
    text = fread (fid, [1, n], "char=>char");
  end
end
