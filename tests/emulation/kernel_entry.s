# The protected-mode part of the boot image run-avx512.sh makes: Debian's
# real-mode setup code runs as usual (memory map, A20, boot parameters) and
# jumps here, at 1 MiB, in 32-bit mode with %esi at the boot parameters.
# Instead of the kernel's decompressor, whose xz decoding takes Bochs over two
# minutes, this enters the kernel itself, decompressed beforehand: its memory
# image follows this code in the boot image (at image_start), is moved to its
# load address and entered in long mode on identity-mapped 2 MiB pages over
# the first 4 GiB, with the boot GDT's selectors and %rsi at the boot
# parameters, the state the decompressor leaves it in. The image leaves out
# the kernel's zero-filled end (.bss and the like): zero_bytes of it are
# cleared after the image. kernel_load, kernel_entry, image_bytes and
# zero_bytes (both multiples of 4) come from the assembler's command line.
        .code32
        .text
        .globl start
start:
        cli
        lgdt    gdt_descriptor
        movl    %esi, %ebp
        # The image lies below its destination and overlaps it: move it from its end.
        movl    $image_start + image_bytes - 4, %esi
        movl    $kernel_load + image_bytes - 4, %edi
        movl    $image_bytes / 4, %ecx
        std
        rep movsl
        cld
        xorl    %eax, %eax
        movl    $kernel_load + image_bytes, %edi
        movl    $zero_bytes / 4, %ecx
        rep stosl
        movl    $pml4, %eax
        movl    %eax, %cr3
        movl    %cr4, %eax
        orl     $0x20, %eax             # PAE
        movl    %eax, %cr4
        movl    $0xc0000080, %ecx       # EFER
        rdmsr
        orl     $0x100, %eax            # long mode
        wrmsr
        movl    %cr0, %eax
        orl     $0x80000001, %eax       # paging, protection
        movl    %eax, %cr0
        ljmp    $0x10, $long_mode

        .code64
long_mode:
        movl    $0x18, %eax
        movl    %eax, %ds
        movl    %eax, %es
        movl    %eax, %ss
        movl    %eax, %fs
        movl    %eax, %gs
        movl    %ebp, %esi
        movq    $kernel_entry, %rax
        jmp     *%rax

        .balign 8
# 0x10: 64-bit code, 0x18: flat data (the kernel's __BOOT_CS and __BOOT_DS).
gdt:
        .quad   0
        .quad   0
        .quad   0x00af9a000000ffff
        .quad   0x00cf92000000ffff
gdt_end:
gdt_descriptor:
        .word   gdt_end - gdt - 1
        .long   gdt

        .balign 4096
pml4:
        .quad   pdpt + 0x3
        .fill   511, 8, 0
pdpt:
        .quad   pd + 0x3, pd + 0x1003, pd + 0x2003, pd + 0x3003
        .fill   508, 8, 0
pd:
        .set    page, 0
        .rept   2048
        .quad   page + 0x83             # present, writable, 2 MiB
        .set    page, page + 0x200000
        .endr

        .balign 4096
image_start:
