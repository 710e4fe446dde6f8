# Usage: perl run-and-retry.pl <program> [args...]
# Runs the program, passing its output and its errors on as they are written, and ends with its exit
# code. Every program run through the Wine runner writes something when it fails (a test program its
# header, the tool its message). Under load, Wine now and then ends a process with code 1 while it is
# still starting, before the program's own code runs, and nothing is written: that start is made once
# more, with a line on stderr that says so.
use strict;
use warnings;
use POSIX ();

$SIG{PIPE} = 'IGNORE';

# Returns the program's exit code and whether it wrote anything at all.
sub run_once {
    pipe(my $out_r, my $out_w) or die "run-and-retry.pl: pipe: $!\n";
    pipe(my $err_r, my $err_w) or die "run-and-retry.pl: pipe: $!\n";
    my $pid = fork();
    die "run-and-retry.pl: fork: $!\n" unless defined $pid;
    if ($pid == 0) {
        open(STDOUT, '>&', $out_w) or POSIX::_exit(127);
        open(STDERR, '>&', $err_w) or POSIX::_exit(127);
        close($_) for ($out_r, $out_w, $err_r, $err_w);
        exec { $_[0] } @_ or do { print STDERR "run-and-retry.pl: cannot run $_[0]: $!\n"; POSIX::_exit(127) };
    }
    close($out_w);
    close($err_w);
    my %to = (fileno($out_r) => \*STDOUT, fileno($err_r) => \*STDERR);
    my %open = (fileno($out_r) => $out_r, fileno($err_r) => $err_r);
    my ($wrote, $status, $ended) = (0, 0, 0);
    # Reads until both pipes are at their end, or, once the program itself has ended, until nothing
    # more comes: a process that it started and left running may hold the pipes open for good.
    while (%open) {
        my $mask = '';
        vec($mask, $_, 1) = 1 for keys %open;
        my $ready = select(my $can = $mask, undef, undef, $ended ? 0 : 0.5);
        if ($ready > 0) {
            for my $fd (keys %open) {
                next unless vec($can, $fd, 1);
                my $n = sysread($open{$fd}, my $chunk, 65536);
                if (!$n) {
                    close($open{$fd});
                    delete $open{$fd};
                    next;
                }
                $wrote = 1;
                my $done = 0;
                while ($done < $n) {
                    my $w = syswrite($to{$fd}, $chunk, $n - $done, $done);
                    last unless defined $w;
                    $done += $w;
                }
            }
        } elsif ($ended) {
            last;
        }
        if (!$ended && waitpid($pid, POSIX::WNOHANG()) == $pid) {
            ($status, $ended) = ($?, 1);
        }
    }
    ($status, $ended) = ($?, 1) if !$ended && waitpid($pid, 0) == $pid;
    my $code = POSIX::WIFEXITED($status) ? POSIX::WEXITSTATUS($status) : 128 + POSIX::WTERMSIG($status);
    return ($code, $wrote);
}

my ($code, $wrote) = run_once(@ARGV);
if ($code != 0 && !$wrote) {
    print STDERR "wine-run.sh: $ARGV[1] ended with code $code before it wrote anything; starting it once more\n";
    ($code) = run_once(@ARGV);
}
exit($code);
